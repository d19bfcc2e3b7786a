#pragma once

#include "mail/Placeholders.h"
#include "mail/SendRun.h"

#include <QLocale>
#include <QString>
#include <exception>

namespace db {
class Connection;
}

namespace mail {

class MailTransport;

// "Send a test to me": the message one client of a mailing would get, filled for that client,
// with "[TEST] " before its subject, sent to one test address only (the sender's own, or one
// typed) through the session settings a run uses. It is not a mailing: it enters no send log,
// no history and no draft, and asks nothing.
struct TestMessage {
    SendRunFields fields;
    SessionSettings settings;
    RunClient client;                      // whose message it is; never its recipient
    QString to;                            // the test address
    db::Connection* connection = nullptr;  // for placeholders of other columns; may be none
    Clock clock = [] { return QDateTime::currentDateTime(); };
    DateTimeSeparators separators = SeparatorsOf(QLocale::system());
};

inline constexpr const char* kTestSubjectPrefix = "[TEST] ";
inline constexpr const char* kTestSentMessage =
    QT_TRANSLATE_NOOP("mail", "The test email has been sent");
inline constexpr const char* kTestFailedPrefix =
    QT_TRANSLATE_NOOP("mail", "The test email could not be sent. Error: ");

// Why the test cannot go as it stands, in the run's words (an empty server or sender, a sender,
// Reply-To or test address that is not one mailbox); empty when it can.
QString TestMessageFault(const TestMessage& test);

// The address of the "From:" field, the test's default recipient; empty when the field is not
// one mailbox.
QString SenderAddressOf(const QString& from);

// What a failed test says: the timeout warning for a connection that timed out, else
// kTestFailedPrefix and the error's message.
QString TestFailureText(const std::exception& error);

// Sets the session up, connects, sends the one message, and disconnects whenever it is
// connected. Errors pass to the caller: a port that is not a number, a picture that cannot be
// read, a connection that fails, the server's refusal.
void SendTestMessage(MailTransport& mail, const TestMessage& test);

}  // namespace mail
