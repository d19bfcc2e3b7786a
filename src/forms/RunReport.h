#pragma once

#include "forms/WindowMemory.h"
#include "mail/SendRun.h"

#include <QDialog>
#include <memory>

class QPlainTextEdit;
namespace Ui {
class TfrmRunReport;
}

// What became of each client of a run that ended early: sent, failed with the reason,
// unknown (the server may or may not have taken the message) and not tried, each a list
// that can be selected and copied. Not modal, so that it can stay open while the operator
// ticks the clients not yet mailed in the composition window. Laid out in RunReport.ui; it
// keeps its size per user.
class TfrmRunReport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRunReport(const mail::SendRunReport& report, QWidget* parent = nullptr);
    ~TfrmRunReport() override;

    QPlainTextEdit* memSent = nullptr;
    QPlainTextEdit* memFailed = nullptr;
    QPlainTextEdit* memUnknown = nullptr;
    QPlainTextEdit* memNotTried = nullptr;

protected:
    void done(int result) override;  // every way of closing keeps the size

private:
    std::unique_ptr<Ui::TfrmRunReport> form_;
    WindowMemory memory_;
};

// The heading of the report: how the run ended.
QString RunEndText(mail::SendRunReport::End end);
