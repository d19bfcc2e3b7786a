#include "mail/SendRun.h"

#include "common/uGeneralCalcs.h"
#include "mail/MailTransport.h"
#include "mail/MessageAssembly.h"
#include "mail/RecipientSelection.h"
#include "mail/SendRunFrontEnd.h"
#include "mail/SmtpSession.h"
#include "platform/db/Query.h"

#include <exception>
#include <stdexcept>

namespace {

// The Connect before a client failed: the run ends at once, past the per-client handling.
struct ReconnectFailure {};

QString messageOf(const std::exception& e) { return QString::fromUtf8(e.what()); }

class Run {
public:
    explicit Run(SendRunContext& c) : c_(c), fe_(*c.frontEnd), mail_(*c.mail), q_(*c.clients) {}

    SendRunResult operator()() {
        if (!passesChecks())
            return result_;
        prepare();
        send();
        closingSteps();
        return result_;
    }

private:
    bool passesChecks() {
        if (!fe_.CheckInternetConnection()) {
            fe_.Information(QString::fromLatin1(kNoInternetMessage));
            return false;
        }
        if (c_.fields.server.isEmpty()) {
            fe_.Information(QString::fromLatin1(kEnterServerMessage));
            return false;
        }
        if (c_.fields.from.isEmpty()) {
            fe_.Information(QString::fromLatin1(kEnterFromMessage));
            return false;
        }
        return true;
    }

    // Errors here pass to the caller: nothing is connected yet.
    void prepare() {
        fe_.ShowDetails();
        const SessionSettings& s = c_.settings;
        mail_.SetUpSmtpSession(c_.fields.server, s.type, s.ssl == 1, s.port, s.username,
                               s.password);
        PrepareRunMessage(mail_, c_.fields);
    }

    void send() {
        fe_.SetSendCommand(QStringLiteral("Wait..."), false);
        result_.outcome = SendRunResult::Outcome::EndedEarly;
        try {
            fe_.SetBusy(true);
            mail_.Connect();
            FilterCheckedRecipients(q_, *c_.ticks, *c_.selectedIds);
            q_.first();
            if (q_.recordCount() > 0) {
                while (!q_.eof()) {
                    sendToCurrentClient();
                    q_.next();
                }
            }
            fe_.SetBusy(false);
            summarise();
            result_.outcome = SendRunResult::Outcome::Finished;
        } catch (const ReconnectFailure&) {
            endAfterReconnectFailure();
        } catch (const std::exception& e) {
            const QString message = messageOf(e);
            fe_.Warning(mail::IsSmtpTimeout(message) ? QString::fromLatin1(mail::kSmtpTimeoutWarning)
                                           : QString::fromLatin1(kExceptionPrefix) + message);
            CloseQuery(q_);
            dropFailures();
        }
    }

    void sendToCurrentClient() {
        const QString email = q_.asString(QStringLiteral("Email"));
        const bool addressUsable =
            AssembleClientMessage(mail_, c_.fields, q_.asString(QStringLiteral("FullName")), email,
                                  c_.clock, c_.separators);

        try {
            if (!addressUsable)
                throw std::runtime_error(kLineBreakInAddress);
            if (!mail_.Connected()) {
                try {
                    mail_.Connect();
                } catch (const std::exception&) {
                    throw ReconnectFailure{};
                }
            }
            mail_.Send();
            fe_.AddStatusLine(QStringLiteral("Email successfully sent: %1 (%2 of %3)")
                                  .arg(email)
                                  .arg(q_.recordNumber())
                                  .arg(q_.recordCount()));
        } catch (const ReconnectFailure&) {
            throw;
        } catch (const std::exception& e) {
            result_.failedAddresses.append(email);
            result_.failedReasons.append(messageOf(e));
        }
    }

    void summarise() {
        if (result_.failedAddresses.isEmpty()) {
            fe_.Information(QString::fromLatin1(kEmailSuccessfulMessage));
        } else if (fe_.Confirm(QString::fromLatin1(kSomeFailedQuestion))) {
            fe_.ShowFailedEmails(result_.failedAddresses, result_.failedReasons);
        }
    }

    void endAfterReconnectFailure() {
        fe_.Warning(QString::fromLatin1(kReconnectFailedMessage));
        fe_.SetBusy(false);
        CloseQuery(q_);
        fe_.SetSendCommand(QStringLiteral("Send"), true);
        disconnectWhenReachable();
        dropFailures();
    }

    void closingSteps() {
        disconnectWhenReachable();
        fe_.SetBusy(false);
        fe_.SetSendCommand(QStringLiteral("Send"), true);
    }

    // When the check fails its warning has been shown and the connection stays open.
    void disconnectWhenReachable() {
        if (fe_.CheckInternetConnection() && mail_.Connected())
            mail_.Disconnect();
    }

    // A run that ended early shows no summary and keeps no failures.
    void dropFailures() {
        result_.failedAddresses.clear();
        result_.failedReasons.clear();
    }

    SendRunContext& c_;
    SendRunFrontEnd& fe_;
    MailTransport& mail_;
    db::Query& q_;
    SendRunResult result_;
};

}  // namespace

SendRunResult RunSend(SendRunContext& context) { return Run(context)(); }
