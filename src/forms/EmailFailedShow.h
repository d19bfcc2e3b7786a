#pragma once

#include "forms/WindowMemory.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QPlainTextEdit;
namespace Ui {
class TfrmEmailFailedShow;
}

// The report of a send run's failed recipients: one line "address (reason)" per failure
// with a non-empty address, in the run's order. The text can be selected, copied and even
// edited; nothing typed is kept. Laid out in EmailFailedShow.ui; it keeps its size per user.
class TfrmEmailFailedShow : public QDialog {
    Q_OBJECT
public:
    // The lists belong to the run and must outlive the window; they are not changed.
    TfrmEmailFailedShow(const QStringList& addresses, const QStringList& reasons,
                        QWidget* parent = nullptr);
    ~TfrmEmailFailedShow() override;

    QPlainTextEdit* cList = nullptr;

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;  // every way of closing keeps the size

private:
    const QStringList& addresses_;
    const QStringList& reasons_;
    std::unique_ptr<Ui::TfrmEmailFailedShow> form_;
    WindowMemory memory_;
};

// Set while ShowFailedEmails shows the report.
extern TfrmEmailFailedShow* frmEmailFailedShow;

// Shows the report modally with the run's two parallel lists.
void ShowFailedEmails(const QStringList& addresses, const QStringList& reasons);

// The report's text: for each index with a non-empty address, address + " (" + reason +
// ")", one per line.
QStringList FailedEmailLines(const QStringList& addresses, const QStringList& reasons);
