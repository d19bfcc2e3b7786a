#include "mail/TestMessage.h"

#include "common/uGeneralCalcs.h"
#include "mail/MailTransport.h"
#include "mail/MessageAssembly.h"
#include "mail/ShownTexts.h"
#include "mail/SmtpSession.h"
#include "platform/net/RecipientText.h"

#include <stdexcept>

namespace mail {

QString TestMessageFault(const TestMessage& test) {
    if (test.fields.server.isEmpty()) return Shown(kEnterServerMessage);
    if (test.fields.from.isEmpty()) return Shown(kEnterFromMessage);
    QString why;
    if (!test.to.isEmpty()) {
        std::optional<net::Mailbox> to = net::parseMailbox(test.to, why);
        // Checked as the settings window checks its test address: a local name is a typo.
        if (to && !IsValidEmail(to->address)) {
            to.reset();
            why = Shown(QT_TRANSLATE_NOOP("mail", "it is not in the correct format"));
        }
        if (!to)
            return Shown(QT_TRANSLATE_NOOP("mail", "The test address \"%1\" cannot be used: %2."))
                .arg(test.to, ShownKept(why));
    }
    for (const QString& fault : {SenderFault(test.fields.from), ReplyToFault(test.fields.replyTo)})
        if (!fault.isEmpty()) return fault;
    if (test.to.isEmpty())
        return Shown(QT_TRANSLATE_NOOP("mail", "Enter the address to send the test to"));
    return {};
}

QString SenderAddressOf(const QString& from) {
    QString why;
    const std::optional<RunSender> sender = SenderOf(from, why);
    return sender ? sender->address : QString();
}

QString TestFailureText(const std::exception& error) {
    if (mail::IsSmtpTimeout(error)) return Shown(mail::kSmtpTimeoutWarning);
    return Shown(kTestFailedPrefix) + ShownKept(QString::fromUtf8(error.what()));
}

namespace {

// Disconnects on every way out once connected, as the run's closing steps do.
struct Connection {
    explicit Connection(MailTransport& mail) : mail(mail) { mail.Connect(); }
    ~Connection() {
        try {
            if (mail.Connected()) mail.Disconnect();
        } catch (const std::exception&) {
            // The message's own fate has been reported; a failing QUIT changes nothing.
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    MailTransport& mail;
};

}  // namespace

void SendTestMessage(MailTransport& mail, const TestMessage& test) {
    const QString fault = TestMessageFault(test);
    if (!fault.isEmpty()) throw std::runtime_error(fault.toStdString());
    const SessionSettings& s = test.settings;
    mail.SetUpSmtpSession(test.fields.server, s.type, s.ssl == 1, s.port, s.username, s.password);
    PrepareRunMessage(mail, test.fields);
    const RunFilling filling = PrepareFilling(test.fields, test.connection);
    // Filled as the client's message is, addressed to the test address only.
    const MessageClient filled{test.client.fullName, test.to,
                               filling.columns.valuesOf(test.client.id)};
    if (!AssembleClientMessage(mail, test.fields, filled,
                               filling.formatted ? &*filling.formatted : nullptr, test.clock,
                               test.separators))
        throw std::runtime_error(kLineBreakInAddress);
    mail.SetSubject(QString::fromLatin1(kTestSubjectPrefix) +
                    FilledSubject(test.fields.subject, filled, test.clock, test.separators));
    const Connection connection(mail);
    mail.Send();
}

}  // namespace mail
