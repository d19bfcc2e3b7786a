#pragma once

#include "mail/Placeholders.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace db { class Query; }
class MailTransport;
class RecipientTicks;
class SendRunFrontEnd;

// What the operator wrote, as the run starts.
struct SendRunFields {
    QString server;
    QString from;
    QString subject;
    QString body;
    // The chosen attachment paths, in the order chosen. Kept as a list: a path that itself
    // holds ", " stays one attachment.
    QStringList attachments;
};

// The stored session values the run passes on (the mail settings cache).
struct SessionSettings {
    QString type;
    QString port;
    QString username;
    QString password;
    qint32 ssl = 0;  // only exactly 1 asks for a secure connection
};

// How a run ended, for front ends that report it (the command-line sender's exit status).
struct SendRunResult {
    enum class Outcome {
        NotStarted,  // a check refused the run; nothing was connected
        Finished,    // every ticked client was tried
        EndedEarly,  // the run's error handling or the reconnect failure ended it
    };
    Outcome outcome = Outcome::NotStarted;
    QStringList failedAddresses;
    QStringList failedReasons;
};

// Everything one run works on. The front end, transport, query and ticks belong to the
// caller and outlive the run.
struct SendRunContext {
    SendRunFields fields;
    SessionSettings settings;
    MailTransport* mail = nullptr;
    db::Query* clients = nullptr;  // on the composition window's client statement
    const RecipientTicks* ticks = nullptr;
    QVector<qint32>* selectedIds = nullptr;
    SendRunFrontEnd* frontEnd = nullptr;
    Clock clock = [] { return QDateTime::currentDateTime(); };
    DateTimeSeparators separators = SeparatorsOf(QLocale::system());
};

// One bulk mailing: checks, preparation, one message per ticked client over one
// connection, then the summary and the closing steps. An error while the session is set
// up (a port that is not a number) passes to the caller before anything is connected;
// every later error is handled and shown here.
SendRunResult RunSend(SendRunContext& context);

// The run's own texts.
inline constexpr const char* kNoInternetMessage = "There is no active internet connection";
inline constexpr const char* kEnterServerMessage = "Enter the email server";
inline constexpr const char* kEnterFromMessage = "Enter the from address";
inline constexpr const char* kEmailSuccessfulMessage = "Email successful";
inline constexpr const char* kSomeFailedQuestion =
    "Some emails failed to be sent, would you like to see a list of the email addresses that "
    "failed to send?";
inline constexpr const char* kReconnectFailedMessage =
    "A connection could not be remade to the SMTP socket.";
inline constexpr const char* kExceptionPrefix = "An exception has occured: ";
inline constexpr const char* kLineBreakInAddress =
    "The address holds a line break; nothing was sent to it";
