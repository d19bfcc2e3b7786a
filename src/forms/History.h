#pragma once

#include "forms/WindowMemory.h"
#include "mail/SendLog.h"
#include "mail/SendLogRecorder.h"

#include <QDialog>
#include <memory>
#include <optional>

class QCheckBox;
class QPushButton;
class QTableWidget;
namespace Ui {
class TfrmHistory;
}

// The send history: the mailings of the send log, newest first, with how many clients got
// each; below, the clients of the chosen mailing with their outcome, the server's reply and
// the time. The not-tried clients of a mailing (and, when chosen, its failed and unknown
// ones) can be ticked in a new mailing, and a mailing's clients exported as CSV. Laid out in
// History.ui; it keeps its size and column widths per user.
class TfrmHistory : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHistory(const mail::SendLog& log, QWidget* parent = nullptr);
    ~TfrmHistory() override;

    QTableWidget* grdMailings = nullptr;  // Date, Subject, Sent, Failed, Unknown, Not tried
    QTableWidget* grdClients = nullptr;   // Client ID, Address, Outcome, Reply, Time
    QPushButton* btnTickThese = nullptr;
    QCheckBox* chkAlsoFailed = nullptr;  // Tick these: also the failed and unknown clients
    QPushButton* btnExport = nullptr;
    QPushButton* btnClose = nullptr;

    // Set when the window closed through "Tick these in a new mailing".
    std::optional<mail::MailingDraft> draft;

    void TickTheseClick();
    void ExportClick();

protected:
    void done(int result) override;  // every way of closing keeps the size and columns

private:
    void showClientsOf(int mailingRow);
    void enableTickThese();
    qint64 currentMailing() const;

    const mail::SendLog& log_;
    QList<mail::MailingEntry> mailings_;
    QList<mail::AttemptEntry> attempts_;  // of the current mailing
    std::unique_ptr<Ui::TfrmHistory> form_;
    WindowMemory memory_;
};

// Set while ShowHistory shows the window.
extern TfrmHistory* frmHistory;

// One mailing's clients as CSV (RFC 4180): a header line, then one line per client.
QByteArray ClientsCsv(const QList<mail::AttemptEntry>& attempts);

// Opens the history window modally over the user's send log; answers the draft of a new
// mailing when the person asked for one.
std::optional<mail::MailingDraft> ShowHistory();
