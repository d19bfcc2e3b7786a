#pragma once

#include "mail/SendRun.h"

#include <QDialog>

class QPlainTextEdit;

// What became of each client of a run that ended early: sent, failed with the reason,
// unknown (the server may or may not have taken the message) and not tried, each a list
// that can be selected and copied. Not modal, so that it can stay open while the operator
// ticks the clients not yet mailed in the composition window.
class TfrmRunReport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRunReport(const SendRunReport& report, QWidget* parent = nullptr);

    QPlainTextEdit* memSent = nullptr;
    QPlainTextEdit* memFailed = nullptr;
    QPlainTextEdit* memUnknown = nullptr;
    QPlainTextEdit* memNotTried = nullptr;
};

// The heading of the report: how the run ended.
QString RunEndText(SendRunReport::End end);
