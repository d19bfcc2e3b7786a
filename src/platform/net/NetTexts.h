#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <span>
#include <string>

// The network layer's words for a person. Status texts are shown as they go by, in the
// language of the installed translations (the command-line tools install none). A failure's
// words are made in English, as a send log or a report keeps them; a window shows them in the
// reader's language by matching them against keptPatterns().

namespace net {

// The translation context of the network layer's texts.
inline constexpr const char* kTextContext = "net";

// The SMTP client's status texts.
inline constexpr const char* kResolving = QT_TRANSLATE_NOOP("net", "Resolving hostname %1.");
inline constexpr const char* kConnecting = QT_TRANSLATE_NOOP("net", "Connecting to %1.");
inline constexpr const char* kConnected = QT_TRANSLATE_NOOP("net", "Connected.");
inline constexpr const char* kEncodingText = QT_TRANSLATE_NOOP("net", "Encoding text");
inline constexpr const char* kEncodingAttachment = QT_TRANSLATE_NOOP("net", "Encoding attachment");
inline constexpr const char* kDisconnecting = QT_TRANSLATE_NOOP("net", "Disconnecting.");
inline constexpr const char* kDisconnected = QT_TRANSLATE_NOOP("net", "Disconnected.");

// Failures of a connection attempt.
inline constexpr const char* kCouldNotConnect =
    QT_TRANSLATE_NOOP("net", "Could not connect to %1 port %2: %3");
inline constexpr const char* kConnectionRefused =
    QT_TRANSLATE_NOOP("net", "the connection was refused (is the server name and port right?)");
inline constexpr const char* kNoAnswerInTime = QT_TRANSLATE_NOOP(
    "net",
    "the server did not answer in time (is the port open in the firewall, and is the server "
    "name and port right?)\rSocket Error # %1\r%2.");
inline constexpr const char* kUnreachable =
    QT_TRANSLATE_NOOP("net",
                      "the server cannot be reached from this computer (is the network "
                      "connected, and is the server name right?)");
inline constexpr const char* kSocketErrorAfter = QT_TRANSLATE_NOOP("net", "%1 (Socket Error # %2)");
inline constexpr const char* kSocketError = QT_TRANSLATE_NOOP("net", "Socket Error # %1\r%2.");
inline constexpr const char* kNameNotFound =
    QT_TRANSLATE_NOOP("net", "the server name '%1' could not be found (is it spelt right?)");
inline constexpr const char* kNameNotNow = QT_TRANSLATE_NOOP(
    "net", "the server name '%1' could not be looked up just now (is this computer online?)");
inline constexpr const char* kNameLookupFailed =
    QT_TRANSLATE_NOOP("net", "the server name '%1' could not be looked up: %2");
inline constexpr const char* kBadPort =
    QT_TRANSLATE_NOOP("net", "The port %1 is not a valid port number.");
inline constexpr const char* kNoTlsOnPort = QT_TRANSLATE_NOOP(
    "net",
    "Could not connect securely to %1 port %2: the server does not speak TLS on this port, it "
    "answered in plain text (untick \"This server requires a secure connection\", or give the "
    "port where the server speaks TLS, often 465)");

// Failures of the secure connection.
inline constexpr const char* kTlsUnavailable =
    QT_TRANSLATE_NOOP("net", "The TLS library could not be initialised.");
inline constexpr const char* kTlsTimedOut =
    QT_TRANSLATE_NOOP("net", "The TLS handshake with %1 timed out.");
inline constexpr const char* kTlsFailed =
    QT_TRANSLATE_NOOP("net", "The TLS handshake with %1 failed: %2.");
inline constexpr const char* kCertificateRefused =
    QT_TRANSLATE_NOOP("net", "the server's certificate was not accepted: %1");
inline constexpr const char* kHandshakeEnded =
    QT_TRANSLATE_NOOP("net", "the server ended the handshake");

// Failures while talking to the server.
inline constexpr const char* kNotConnected = QT_TRANSLATE_NOOP("net", "Not connected.");
inline constexpr const char* kServerClosed =
    QT_TRANSLATE_NOOP("net", "The server closed the connection.");
inline constexpr const char* kReadTimedOut = QT_TRANSLATE_NOOP("net", "Read timed out.");
inline constexpr const char* kWriteTimedOut = QT_TRANSLATE_NOOP("net", "Write timed out.");
inline constexpr const char* kReplyOutOfTurn =
    QT_TRANSLATE_NOOP("net", "The server sent a reply out of turn, to no command of ours: %1");
inline constexpr const char* kMalformedReply =
    QT_TRANSLATE_NOOP("net", "The server sent a malformed reply: %1");
inline constexpr const char* kTooManyLines =
    QT_TRANSLATE_NOOP("net", "The server sent a reply of too many lines.");
inline constexpr const char* kLineTooLong =
    QT_TRANSLATE_NOOP("net", "The server sent a reply line longer than %1 characters.");

// Sign-in failures found before anything secret was sent.
inline constexpr const char* kStartTlsWithdrawn = QT_TRANSLATE_NOOP(
    "net",
    "The password was not sent: %1 port %2 offered a secure connection (STARTTLS) before and "
    "no longer does, as when someone on the network removes the offer to read the password.%3");
inline constexpr const char* kNotEncrypted = QT_TRANSLATE_NOOP(
    "net",
    "The password was not sent: the connection to %1 port %2 is not encrypted and the server "
    "offers no secure connection (STARTTLS), so anyone on the network could read it.%3");
inline constexpr const char* kNoStartTlsForToken =
    QT_TRANSLATE_NOOP("net",
                      "The server offers no secure connection (STARTTLS); OAuth 2.0 sign-in is "
                      "only sent over a secure connection.");
inline constexpr const char* kNoTokenMechanism =
    QT_TRANSLATE_NOOP("net", "The server offers no OAuth 2.0 sign-in (XOAUTH2 or OAUTHBEARER).");
inline constexpr const char* kTokenOnlySecure =
    QT_TRANSLATE_NOOP("net", "OAuth 2.0 sign-in is only sent over a secure connection.");
inline constexpr const char* kNoToken =
    QT_TRANSLATE_NOOP("net", "No access token for OAuth 2.0 sign-in.");

// A message that cannot go out as it stands.
inline constexpr const char* kAttachmentUnreadable =
    QT_TRANSLATE_NOOP("net", "The attachment %1 could not be read: %2");
inline constexpr const char* kLineBreakIn =
    QT_TRANSLATE_NOOP("net", "The message was not sent: %1 contains a line break");
inline constexpr const char* kUnsafeAddress =
    QT_TRANSLATE_NOOP("net", "The message was not sent: %1 '%2' %3");
inline constexpr const char* kNoBoundary = QT_TRANSLATE_NOOP(
    "net", "The message was not sent: no MIME boundary could be found that its text does not hold");
// What of the message holds it (the %1 above).
inline constexpr const char* kSenderAddress = QT_TRANSLATE_NOOP("net", "the sender's address");
inline constexpr const char* kSenderName = QT_TRANSLATE_NOOP("net", "the sender's name");
inline constexpr const char* kReplyToAddress = QT_TRANSLATE_NOOP("net", "the Reply-To address");
inline constexpr const char* kReplyToName = QT_TRANSLATE_NOOP("net", "the Reply-To name");
inline constexpr const char* kSubject = QT_TRANSLATE_NOOP("net", "the subject");
inline constexpr const char* kMessageId = QT_TRANSLATE_NOOP("net", "the Message-ID");
inline constexpr const char* kContentType = QT_TRANSLATE_NOOP("net", "the content type");
inline constexpr const char* kRecipientAddress = QT_TRANSLATE_NOOP("net", "a recipient's address");
inline constexpr const char* kAttachmentName =
    QT_TRANSLATE_NOOP("net", "an attachment's file name");
inline constexpr const char* kTextPartType = QT_TRANSLATE_NOOP("net", "a text part's content type");
inline constexpr const char* kPictureName = QT_TRANSLATE_NOOP("net", "a picture's file name");
inline constexpr const char* kPictureId = QT_TRANSLATE_NOOP("net", "a picture's Content-ID");

// Why a text is not one address or one mailbox.
inline constexpr const char* kIsEmpty = QT_TRANSLATE_NOOP("net", "is empty");
inline constexpr const char* kHoldsControl = QT_TRANSLATE_NOOP("net", "holds a control character");
inline constexpr const char* kHoldsBlank = QT_TRANSLATE_NOOP("net", "holds a blank");
inline constexpr const char* kHoldsCharacter = QT_TRANSLATE_NOOP("net", "holds '%1'");
inline constexpr const char* kHoldsNoAddress = QT_TRANSLATE_NOOP("net", "'%1' holds no address");
inline constexpr const char* kHoldsAddresses =
    QT_TRANSLATE_NOOP("net", "'%1' holds %2 addresses, but a client's Email may hold only one");
inline constexpr const char* kTheAddress = QT_TRANSLATE_NOOP("net", "the address '%1' %2");
inline constexpr const char* kItHoldsNoAddress = QT_TRANSLATE_NOOP("net", "it holds no address");
inline constexpr const char* kItNamesMailboxes = QT_TRANSLATE_NOOP(
    "net",
    "it names %1 mailboxes (a name that holds a comma or a semicolon goes in double quotes)");
inline constexpr const char* kNotOneMailbox =
    QT_TRANSLATE_NOOP("net",
                      "it is neither one address nor a name and an address, as in Office Mailer "
                      "<office@example.com>");

// A status text in the reader's language, `values` put in place of %1, %2, ...
QString shownStatus(const char* text, const QStringList& values = {});

// A failure's words as they are kept: English, `values` put in place of %1, %2, ... in one
// pass (a value that itself holds "%2" stays as it is).
std::string keptWords(const char* pattern, const QStringList& values = {});

// Every failure pattern above, the more particular before the more general.
std::span<const char* const> keptPatterns();

}  // namespace net
