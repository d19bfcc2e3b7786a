#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// What the command line asked for. Optional values fall back to the machine settings
// (database) and to the settings record (server, sender), as the window fills its fields.
struct SendOptions {
    QString database;
    std::optional<QString> server;
    std::optional<QString> from;
    QString subject;
    QString bodyFile;
    // A formatted body: a Markdown file, sent as HTML with a plain-text alternative.
    QString htmlFile;
    QStringList attachments;
    // A saved mailing (subject, body, attachments, Reply-To, pace) in place of those options.
    QString mailingFile;
    std::optional<QString> replyTo;
    // Send the first chosen client's message as a test to this address only, and nothing else.
    QString testTo;
    std::optional<QVector<qint32>> ids;  // none: every client
    bool dryRun = false;
    std::optional<int> ratePerMinute;  // 0: as fast as the server takes them
    // The time limit for connecting, for each reply and for a write that makes no progress;
    // 0: the client's own (30 s to connect, 60 s for the rest).
    int timeoutSeconds = 0;
    bool signIn = false;   // sign the settings record's account in instead of sending
    bool signOut = false;  // remove the stored sign-in of the settings record's account
    // Where sign-ins are kept, "keyring" or "file"; empty: as the user's settings say.
    QString tokenStore;
    // Clients who already received this mailing (or may have) are left out and listed.
    bool skipSent = true;
    // With skipSent: clients whose message may have arrived are sent to again.
    bool resendUnknown = false;
    // Clients who share an address each get a message (otherwise the first of them only).
    bool perClient = false;
    // A damaged send log is set aside and a new, empty one started.
    bool newLog = false;
    // Clients without a value for a placeholder of the subject or body are sent to, with it
    // empty (otherwise nothing is sent).
    bool allowEmpty = false;
    // Clients whose own attachment is missing or refused are left out (otherwise nothing is
    // sent).
    bool skipMissing = false;
    // Placeholder-shaped words that name nothing ("[URGENT]") go out as typed (otherwise
    // nothing is sent).
    bool asTyped = false;
    // Print the send log instead of sending: the last N mailings (0: all), or one mailing's
    // clients; as JSON lines with `json`.
    std::optional<int> history;
    std::optional<qint64> historyOf;
    bool json = false;
};

// What the command line asks for besides a run: the usage text or the version.
enum class SendInfo { None, Help, Version };

// Parses argv; on a usage error sets `error` and answers nothing. `info` is set, and nothing
// answered, when the usage text or the version was asked for.
std::optional<SendOptions> ParseSendOptions(const QStringList& arguments, QString* error,
                                            SendInfo* info);

QString SendUsage();
