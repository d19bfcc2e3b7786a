#pragma once

#include "mail/SendRun.h"
#include "mail/SendRunFrontEnd.h"

#include <QString>
#include <QStringList>

namespace mail {

class RecipientListModel;

// An answer to a question asked before a mailing's run.
enum class MailingAnswer { Yes, No, Cancel };

// Where a mailing asks what it needs before its run, besides what the run shows. The window
// asks the operator; the command-line sender answers from its options.
class MailingFrontEnd : public SendRunFrontEnd {
public:
    // "Send "SUBJECT" to N clients?", before anything else; false: nothing happens.
    virtual bool ConfirmSend(const QString& question) = 0;
    // The send log is damaged (`problem` says how): true starts a new, empty log, the damaged
    // file kept aside; false sends nothing (the front end has said why).
    virtual bool StartNewLog(const QString& problem) = 0;
    // Ticked clients surely received this mailing before: Yes skips them, No sends again.
    virtual MailingAnswer SkipEarlierDeliveries(const QString& question) = 0;
    // Ticked clients may have received it (named in the question): Yes skips them.
    virtual MailingAnswer SkipPossibleDeliveries(const QString& question) = 0;
    // Ticked clients share an address: Yes sends one message per address (to the first of
    // its clients in the list), No one per client.
    virtual MailingAnswer OneMessagePerAddress(const QString& question) = 0;
    // Placeholder-shaped words name nothing (`unknown`, without brackets): a typing error, or
    // a tag meant as it stands ("[URGENT]"). `refusal` says that nothing is sent; `question`
    // asks whether to send them as typed. True sends them as typed.
    virtual bool SendUnknownAsTyped(const QString& refusal, const QString& question,
                                    const QStringList& unknown) = 0;
    // Ticked clients have no value for a placeholder the subject or body names (`empty`, the
    // names without brackets; `clients` names every client, "ID NAME <ADDRESS>"; the question
    // the first of them): Yes sends with it empty, No unticks them.
    virtual MailingAnswer SendWithEmptyValues(const QString& question, const QStringList& empty,
                                              const QStringList& clients) = 0;
    // Ticked clients cannot be given their own attachment (`clients` says why for every
    // one): true unticks them, false sends nothing.
    virtual bool LeaveOutUnattachable(const QString& question, const QStringList& clients) = 0;
};

// One mailing: what the run needs, the list whose ticks choose the clients, and where the
// log is. Cancel at any question sends nothing.
struct Mailing {
    SendRunContext run;  // everything but the ticks, the front end and the observer
    RecipientListModel* list = nullptr;
    QString databaseFile;
    QString logPath;  // empty: the user's send log
};

// The steps of a mailing, for every front end: the question before Send; the checks of
// the placeholders (one that names nothing sends nothing unless the front end says to send it
// as typed; the clients without a value for
// one are asked about once) and of each client's own attachments; the send log,
// opened (a damaged one replaced only when the front end agrees); the mailing claimed
// against a second run of it anywhere; the clients who already have it, and the addresses
// held twice, left out as the front end answers; every chosen client recorded "not tried"
// in one commit; the run; its record finished. Errors of the run's preparation pass to the
// caller, as in RunSend.
SendRunResult RunMailing(Mailing& mailing, MailingFrontEnd& frontEnd);

// The mailing's own texts.
inline constexpr const char* kNothingLeftMessage =
    QT_TRANSLATE_NOOP("mail", "Every chosen client already has this mailing; nothing was sent.");
inline constexpr const char* kNothingSentPrefix = QT_TRANSLATE_NOOP("mail", "Nothing was sent: ");
// The checks before the first message left out every ticked client.
inline constexpr const char* kEveryClientLeftOutMessage =
    QT_TRANSLATE_NOOP("mail", "Nothing was sent: every ticked client was left out.");
// "Send "SUBJECT" to N clients?"
QString SendQuestion(const QString& subject, int clients);

}  // namespace mail
