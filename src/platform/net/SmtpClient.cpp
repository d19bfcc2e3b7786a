#include "platform/net/SmtpClient.h"

#include "platform/net/HostText.h"
#include "platform/net/LocalHostName.h"
#include "platform/net/MailMessage.h"
#include "platform/net/NetTexts.h"
#include "platform/net/SmtpReply.h"
#include "platform/net/SmtpTransport.h"
#include "platform/net/TlsContext.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

namespace net {
namespace {

// A reply may not go on for ever: a server that keeps sending continuation lines fails too.
constexpr int kMaxReplyLines = 1000;

std::string numericHost(const sockaddr* address, socklen_t length) {
    char text[NI_MAXHOST] = {};
    if (getnameinfo(address, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
        return "?";
    return text;
}

// Enough to carry a small message with its commands in one write; larger data goes on as it
// grows. A BDAT chunk is about this size too.
constexpr std::size_t kOutboxSize = 1 << 20;

std::string base64Of(const QString& text) { return text.toUtf8().toBase64().toStdString(); }

// The initial client response of a bearer-token mechanism: RFC 7628 for OAUTHBEARER, the
// providers' documented form for XOAUTH2. Both end with two ^A separators.
std::string bearerResponse(const QString& mechanism, const QString& user, const QString& token) {
    const QString credentials = QStringLiteral("auth=Bearer %1\x01\x01").arg(token);
    if (mechanism == QLatin1String("OAUTHBEARER")) {
        QString saslName = user;
        saslName.replace(QLatin1Char('='), QLatin1String("=3D"))
            .replace(QLatin1Char(','), QLatin1String("=2C"));
        return base64Of(QStringLiteral("n,a=%1,\x01").arg(saslName) + credentials);
    }
    return base64Of(QStringLiteral("user=%1\x01").arg(user) + credentials);
}

// A token refused as expired or revoked: worth one more try with a refreshed token.
bool refusesToken(int code) { return code == 535 || code == 454; }

// 127.0.0.0/8, ::1, and 127.0.0.0/8 written as an IPv6 address.
bool isLoopback(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family != AF_INET6) return false;
    const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

// The first word of an EHLO line, upper case: the extension's keyword.
QString keywordOf(const std::string& line) {
    const QString text = QString::fromUtf8(line).trimmed();
    return text.section(QLatin1Char(' '), 0, 0).toUpper();
}

// The words for a connection attempt that failed with `error`, saying what to check.
std::string connectFailureReason(int error) {
    switch (error) {
    case ECONNREFUSED: return keptWords(kConnectionRefused);
    case ETIMEDOUT:
        // The system's own words stay at the end, as the operator has always seen them.
        return keptWords(kNoAnswerInTime,
                         {QString::number(error), QString::fromLocal8Bit(std::strerror(error))});
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN: return keptWords(kUnreachable);
    default:
        return keptWords(kSocketErrorAfter,
                         {QString::fromLocal8Bit(std::strerror(error)), QString::number(error)});
    }
}

std::string resolveFailureReason(const std::string& host, int error) {
    switch (error) {
    case EAI_NONAME:
    case EAI_NODATA:
    case EAI_FAIL: return keptWords(kNameNotFound, {QString::fromStdString(host)});
    case EAI_AGAIN: return keptWords(kNameNotNow, {QString::fromStdString(host)});
    default:
        return keptWords(kNameLookupFailed, {QString::fromStdString(host),
                                             QString::fromLocal8Bit(gai_strerror(error))});
    }
}

// Replies come in the order of their commands, one each. Bytes that are waiting before a
// command goes out answer nothing we sent (a reply ahead of its command, or a second reply to
// one): the stream is out of step and what the server made of the message cannot be told.
void expectNothingUnasked(SmtpTransport& transport) {
    const std::string unasked = transport.unreadInput();
    if (unasked.empty()) return;
    transport.markBroken();
    const std::string line = unasked.substr(0, unasked.find_first_of("\r\n"));
    throw SmtpError(SmtpError::Kind::Protocol,
                    keptWords(kReplyOutOfTurn, {QString::fromStdString(line)}));
}

// Gathers what goes out in one round trip, so that the commands and a small message leave in
// one write; larger data is passed on as it grows. Its first write starts a turn: every
// command before it has been answered. `endWritten` is set once a write has carried the end
// of the message (see markEnd).
class Outbox {
public:
    Outbox(SmtpTransport& transport, int timeoutMs, bool& endWritten)
        : transport_(transport), timeoutMs_(timeoutMs), endWritten_(endWritten) {}
    void add(std::string_view bytes) {
        buffer_ += bytes;
        if (buffer_.size() >= kOutboxSize) flush();
    }
    // What has been added ends the message: the next flush that succeeds has written it.
    void markEnd() { endPending_ = true; }
    void flush() {
        if (!buffer_.empty()) {
            // Later writes of the turn may meet replies to its earlier commands.
            if (!started_) expectNothingUnasked(transport_);
            started_ = true;
            transport_.write(buffer_, timeoutMs_);
            buffer_.clear();
        }
        if (endPending_) endWritten_ = true;
        endPending_ = false;
    }

private:
    SmtpTransport& transport_;
    int timeoutMs_;
    bool& endWritten_;
    bool endPending_ = false;
    bool started_ = false;
    std::string buffer_;
};

// The message text cut into BDAT chunks (RFC 3030), each announced by its size, the last one
// by "LAST". `afterChunk` is called after each chunk has gone into the outbox.
class BdatChunker {
public:
    BdatChunker(Outbox& outbox, std::function<void()> afterChunk)
        : outbox_(outbox), afterChunk_(std::move(afterChunk)) {}
    void add(std::string_view piece) {
        chunk_ += piece;
        if (chunk_.size() >= kOutboxSize) sendChunk(false);
    }
    void finish() { sendChunk(true); }
    int chunks() const { return chunks_; }

private:
    void sendChunk(bool last) {
        outbox_.add("BDAT " + std::to_string(chunk_.size()) + (last ? " LAST\r\n" : "\r\n"));
        outbox_.add(chunk_);
        if (last) outbox_.markEnd();
        chunk_.clear();
        ++chunks_;
        if (afterChunk_) afterChunk_();
    }

    Outbox& outbox_;
    std::function<void()> afterChunk_;
    std::string chunk_;
    int chunks_ = 0;
};

struct Step {
    std::string line;
    std::vector<int> codes;  // empty: any reply
};

}  // namespace

class SmtpClient::Impl {
public:
    QString host;
    int port = kDefaultPort;
    SmtpAuthentication authentication = SmtpAuthentication::None;
    QString username;
    QString password;
    AccessTokenSource accessTokenSource;
    bool useEhlo = true;
    bool useTls = false;
    PasswordPolicy passwordPolicy;
    StatusHandler statusHandler;
    int connectTimeoutMs = kDefaultConnectTimeoutMs;
    int replyTimeoutMs = kDefaultReplyTimeoutMs;

    SmtpTransport transport;
    QStringList mechanisms;
    bool pipelining = false;
    bool chunking = false;
    bool startTlsOffered = false;
    bool peerOnThisMachine = false;  // the connection goes to a loopback address
    bool authenticated = false;
    bool endWritten = false;  // the message under way has had its end written
    QString lastReply;
    QString lastMessageId;

    void status(const QString& text) {
        if (statusHandler) statusHandler(text);
    }

    SmtpReply readReply() {
        long long deadline = steadyNowMs() + replyTimeoutMs;
        SmtpReply reply;
        for (int count = 0; count < kMaxReplyLines; ++count) {
            const long long left = std::max(1LL, deadline - steadyNowMs());
            const std::string line =
                transport.readLine(static_cast<int>(left), kMaxReplyLineLength);
            int code = 0;
            std::string text;
            bool last = false;
            if (!parseReplyLine(line, code, text, last) || (count > 0 && code != reply.code)) {
                transport.markBroken();
                throw SmtpError(
                    SmtpError::Kind::Protocol,
                    keptWords(kMalformedReply, {QString::fromStdString(line.substr(0, 200))}));
            }
            // The first line may have waited on a slow link; the rest has its own limit.
            if (count == 0) deadline = steadyNowMs() + replyTimeoutMs;
            reply.code = code;
            reply.lines.push_back(std::move(text));
            if (last) {
                // After a sent message the last reply read is the server's word on it.
                lastReply = QString::number(reply.code) + QLatin1Char(' ') +
                            QString::fromStdString(reply.text());
                return reply;
            }
        }
        transport.markBroken();
        throw SmtpError(SmtpError::Kind::Network, keptWords(kTooManyLines));
    }

    void sendLine(const std::string& line) {
        expectNothingUnasked(transport);
        transport.write(line + "\r\n", replyTimeoutMs);
    }

    // `codes` empty: any reply is accepted.
    static void expect(const SmtpReply& reply, const std::vector<int>& codes) {
        if (codes.empty()) return;
        for (int code : codes) {
            if (reply.code == code) return;
        }
        throw SmtpError(SmtpError::Kind::Reply, reply.text(), reply.code);
    }

    SmtpReply command(const std::string& line, const std::vector<int>& codes) {
        sendLine(line);
        SmtpReply reply = readReply();
        expect(reply, codes);
        return reply;
    }

    [[noreturn]] void failToConnect(const std::string& reason, int systemError = 0) const {
        const SmtpError::Kind kind =
            systemError == ETIMEDOUT ? SmtpError::Kind::TimedOut : SmtpError::Kind::Network;
        throw SmtpError::fromSystem(kind, systemError,
                                    keptWords(kCouldNotConnect, {host, QString::number(port),
                                                                 QString::fromStdString(reason)}));
    }

    void openTcp() {
        const std::string hostText = host.toStdString();
        if (!useTls && !isNumericAddress(hostText)) status(shownStatus(kResolving, {host}));
        if (port < 1 || port > 65535) {
            throw SmtpError(SmtpError::Kind::Network, keptWords(kBadPort, {QString::number(port)}));
        }
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const int resolved =
            getaddrinfo(hostText.c_str(), std::to_string(port).c_str(), &hints, &found);
        if (resolved != 0 || !found) failToConnect(resolveFailureReason(hostText, resolved));
        const long long deadline = steadyNowMs() + connectTimeoutMs;
        int error = 0;
        for (addrinfo* a = found; a; a = a->ai_next) {
            if (!useTls)
                status(shownStatus(
                    kConnecting, {QString::fromStdString(numericHost(a->ai_addr, a->ai_addrlen))}));
            sockaddr_storage address{};
            std::memcpy(&address, a->ai_addr, a->ai_addrlen);
            error = transport.open(address, a->ai_addrlen,
                                   static_cast<int>(std::max(1LL, deadline - steadyNowMs())));
            peerOnThisMachine = error == 0 && isLoopback(a->ai_addr);
            if (error == 0 || steadyNowMs() >= deadline) break;
        }
        freeaddrinfo(found);
        if (error != 0) failToConnect(connectFailureReason(error), error);
    }

    // Implicit TLS from the first byte. A server that answers the handshake in plain text
    // speaks plain SMTP on this port: say so, and what to change.
    void startImplicitTls() {
        try {
            transport.startTls(host.toStdString(), connectTimeoutMs);
        } catch (const SmtpError&) {
            if (!transport.handshakeMetPlainText()) throw;
            throw SmtpError(SmtpError::Kind::Tls,
                            keptWords(kNoTlsOnPort, {host, QString::number(port)}));
        }
    }

    void greet() {
        // The greeting name is always the local host name.
        const std::string name = localHostName();
        mechanisms.clear();
        pipelining = false;
        chunking = false;
        startTlsOffered = false;
        if (useEhlo) {
            sendLine("EHLO " + name);
            const SmtpReply reply = readReply();
            if (reply.code == 250) {
                takeExtensions(reply);
                return;
            }
        }
        command("HELO " + name, {250});
    }

    void takeExtensions(const SmtpReply& reply) {
        for (const std::string& line : reply.lines) {
            const QString text = QString::fromUtf8(line);
            const QString keyword = keywordOf(line);
            if (keyword == QLatin1String("PIPELINING")) pipelining = true;
            if (keyword == QLatin1String("CHUNKING")) chunking = true;
            if (keyword == QLatin1String("STARTTLS")) startTlsOffered = true;
            if (!text.startsWith(QLatin1String("AUTH "), Qt::CaseInsensitive) &&
                !text.startsWith(QLatin1String("AUTH="), Qt::CaseInsensitive)) {
                continue;
            }
            QString list = text.mid(5).toUpper();
            list.replace(QLatin1Char('='), QLatin1Char(' '));
            for (const QString& mechanism : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (!mechanisms.contains(mechanism)) mechanisms.append(mechanism);
            }
        }
    }

    bool wouldSendPassword() const {
        return authentication == SmtpAuthentication::Login &&
               mechanisms.contains(QLatin1String("LOGIN"));
    }

    bool wouldSignIn() const {
        return wouldSendPassword() || authentication == SmtpAuthentication::OAuth2;
    }

    // LOGIN would send the password in the clear: move to TLS first when the server offers it,
    // else the password policy decides. A token is never sent in the clear: without STARTTLS
    // the connection is refused.
    void upgradeBeforeSignIn() {
        if (transport.encrypted() || !wouldSignIn()) return;
        if (!startTlsOffered) {
            if (authentication == SmtpAuthentication::OAuth2) {
                throw SmtpError(SmtpError::Kind::Tls, keptWords(kNoStartTlsForToken));
            }
            checkUnencryptedPassword();
            return;
        }
        command("STARTTLS", {220});
        transport.startTls(host.toStdString(), replyTimeoutMs);
        sendLine("EHLO " + localHostName());
        const SmtpReply reply = readReply();
        expect(reply, {250});
        mechanisms.clear();
        pipelining = false;
        chunking = false;
        startTlsOffered = false;
        takeExtensions(reply);
        if (!peerOnThisMachine && passwordPolicy.rememberStartTls)
            passwordPolicy.rememberStartTls(serverName());
    }

    QString serverName() const { return host.toLower() + QLatin1Char(':') + QString::number(port); }

    // Returns when the password may go out on this plain connection; otherwise throws before
    // anything of it is written.
    void checkUnencryptedPassword() const {
        if (peerOnThisMachine) return;
        const QString portText = QString::number(port);
        if (passwordPolicy.offeredStartTlsBefore &&
            passwordPolicy.offeredStartTlsBefore(serverName())) {
            throw SmtpError(
                SmtpError::Kind::Tls,
                keptWords(kStartTlsWithdrawn,
                          {host, portText, adviceText(passwordPolicy.withdrawnAdvice)}));
        }
        if (passwordPolicy.allowUnencrypted) return;
        throw SmtpError(SmtpError::Kind::Tls,
                        keptWords(kNotEncrypted,
                                  {host, portText, adviceText(passwordPolicy.unencryptedAdvice)}));
    }

    static QString adviceText(const QString& advice) {
        return advice.isEmpty() ? QString() : QLatin1Char('\r') + advice;
    }

    // Any refusal of the sign-in itself is AuthenticationRefused; 421 is the server closing the
    // connection, no verdict on the account.
    void authenticate() {
        try {
            if (authentication == SmtpAuthentication::OAuth2) {
                authenticateWithToken();
            } else {
                command("AUTH LOGIN", {334});
                command(base64Of(username), {334});
                command(base64Of(password), {235});
            }
        } catch (const AuthenticationRefused&) {
            throw;
        } catch (const SmtpError& e) {
            if (e.kind() != SmtpError::Kind::Reply || e.replyCode() == 421) throw;
            throw AuthenticationRefused(e.what(), e.replyCode());
        }
        authenticated = true;
    }

    QString tokenMechanism() const {
        for (const char* name : {"OAUTHBEARER", "XOAUTH2"}) {
            if (mechanisms.contains(QLatin1String(name))) return QLatin1String(name);
        }
        throw SmtpError(SmtpError::Kind::Reply, keptWords(kNoTokenMechanism));
    }

    // One AUTH exchange with a token. A refusal may come as a 334 challenge holding the error
    // details first; the client answers it with the mechanism's empty response to get the code.
    SmtpReply tryToken(const QString& mechanism, const QString& token) {
        sendLine("AUTH " + mechanism.toStdString() + " " +
                 bearerResponse(mechanism, username, token));
        SmtpReply reply = readReply();
        if (reply.code != 334) return reply;
        sendLine(mechanism == QLatin1String("OAUTHBEARER") ? "AQ==" : "");
        return readReply();
    }

    void authenticateWithToken() {
        if (!transport.encrypted()) {
            throw SmtpError(SmtpError::Kind::Tls, keptWords(kTokenOnlySecure));
        }
        if (!accessTokenSource) throw SmtpError(SmtpError::Kind::Reply, keptWords(kNoToken));
        const QString mechanism = tokenMechanism();
        SmtpReply reply = tryToken(mechanism, accessTokenSource(false));
        if (refusesToken(reply.code)) reply = tryToken(mechanism, accessTokenSource(true));
        expect(reply, {235});
    }

    // RSET when asked (any reply accepted), MAIL FROM, then RCPT TO for every recipient.
    static std::vector<Step> envelope(const MailMessage& message, bool withReset) {
        std::vector<Step> steps;
        if (withReset) steps.push_back({"RSET", {}});
        steps.push_back({"MAIL FROM:<" + message.fromAddress().toStdString() + ">", {250}});
        for (const QStringList& list : {message.to(), message.cc(), message.bcc()}) {
            for (const QString& address : list)
                steps.push_back({"RCPT TO:<" + address.toStdString() + ">", {250, 251}});
        }
        return steps;
    }

    // Reads one reply for each of `steps`, in order, every one of them, so that the stream
    // stays in step when one is refused. The first refusal, if any.
    std::optional<SmtpError> judgeReplies(const std::vector<Step>& steps) {
        std::optional<SmtpError> refusal;
        for (const Step& step : steps) {
            const SmtpReply reply = readReply();
            if (refusal) continue;
            try {
                expect(reply, step.codes);
            } catch (const SmtpError& e) {
                refusal = e;
            }
        }
        return refusal;
    }

    static std::vector<Step> bdatSteps(int chunks) {
        return std::vector<Step>(static_cast<std::size_t>(chunks), {"BDAT", {250}});
    }

    // One mail transaction. Round trips: with PIPELINING and CHUNKING the envelope and the
    // message go out together and all replies come back at once; with PIPELINING alone the
    // envelope goes with DATA, then the message; otherwise command by command. The message
    // joins the envelope only for a single recipient: refusing it leaves the server nobody to
    // deliver to, so nothing can reach part of the recipients after a refusal.
    void transaction(const MailMessage& message, const MailMessage::Text& text, bool withReset) {
        const std::vector<Step> steps = envelope(message, withReset);
        const bool oneRecipient =
            message.to().size() + message.cc().size() + message.bcc().size() == 1;
        if (!pipelining) {
            for (const Step& step : steps) command(step.line, step.codes);
            sendMessageText(text);
            return;
        }
        Outbox outbox(transport, replyTimeoutMs, endWritten);
        for (const Step& step : steps) outbox.add(step.line + "\r\n");
        if (oneRecipient && chunking) {
            const int chunks = writeChunks(outbox, text, false);
            std::vector<Step> all = steps;
            const std::vector<Step> chunkSteps = bdatSteps(chunks);
            all.insert(all.end(), chunkSteps.begin(), chunkSteps.end());
            if (auto refusal = judgeReplies(all)) throw *refusal;
            return;
        }
        if (oneRecipient) {
            outbox.add("DATA\r\n");
            outbox.flush();
            std::optional<SmtpError> refusal = judgeReplies(steps);
            const SmtpReply dataReply = readReply();
            if (dataReply.code == 354 && refusal) endEmptyMessage();
            if (refusal) throw *refusal;
            expect(dataReply, {354});
            writeDataSection(text);
            return;
        }
        outbox.flush();
        if (auto refusal = judgeReplies(steps)) throw *refusal;
        sendMessageText(text);
    }

    // The server took DATA though it refused a step: the empty message is ended at once. The
    // refusal already read is the message's end; a failure here only releases the connection.
    void endEmptyMessage() {
        try {
            transport.write(".\r\n", replyTimeoutMs);
            readReply();
        } catch (const SmtpError&) {
            transport.markBroken();
        }
    }

    // The message after an accepted envelope: BDAT chunks (pipelined when the server allows,
    // else each awaited), or DATA and the dot-stuffed text.
    void sendMessageText(const MailMessage::Text& text) {
        if (chunking) {
            Outbox outbox(transport, replyTimeoutMs, endWritten);
            const int chunks = writeChunks(outbox, text, !pipelining);
            if (!pipelining) return;
            if (auto refusal = judgeReplies(bdatSteps(chunks))) throw *refusal;
            return;
        }
        command("DATA", {354});
        writeDataSection(text);
    }

    void writeDataSection(const MailMessage::Text& text) {
        Outbox outbox(transport, replyTimeoutMs, endWritten);
        writeOrRelease([&] {
            text.writeTo([&outbox](std::string_view piece) { outbox.add(piece); });
            outbox.markEnd();  // the text ends with the closing "."
            outbox.flush();
        });
        expect(readReply(), {250});
    }

    // Writes the text as BDAT chunks into `outbox` and flushes it; the number of chunks. With
    // `awaitEach`, each chunk's reply is read and judged before the next chunk goes.
    int writeChunks(Outbox& outbox, const MailMessage::Text& text, bool awaitEach) {
        std::function<void()> afterChunk;
        if (awaitEach) {
            afterChunk = [this, &outbox] {
                outbox.flush();
                expect(readReply(), {250});
            };
        }
        BdatChunker chunker(outbox, afterChunk);
        writeOrRelease([&] {
            text.writeTo([&chunker](std::string_view piece) { chunker.add(piece); });
            chunker.finish();
            outbox.flush();
        });
        return chunker.chunks();
    }

    // A message cut short (an attachment that could no longer be read, a failed write) must
    // never be completed by what is written next: the connection is released instead. A
    // chunk the server refused leaves the stream in step; the next RSET ends the transaction.
    void writeOrRelease(const std::function<void()>& write) {
        try {
            write();
        } catch (const SmtpError& e) {
            if (e.kind() != SmtpError::Kind::Reply) transport.markBroken();
            throw;
        } catch (...) {
            transport.markBroken();
            throw;
        }
    }
};

SmtpClient::SmtpClient() : d(std::make_unique<Impl>()) {}

SmtpClient::~SmtpClient() = default;

void SmtpClient::setHost(const QString& host) { d->host = host; }
QString SmtpClient::host() const { return d->host; }
void SmtpClient::setPort(int port) { d->port = port; }
int SmtpClient::port() const { return d->port; }
void SmtpClient::setAuthentication(SmtpAuthentication type) { d->authentication = type; }
SmtpAuthentication SmtpClient::authentication() const { return d->authentication; }
void SmtpClient::setUsername(const QString& name) { d->username = name; }
QString SmtpClient::username() const { return d->username; }
void SmtpClient::setPassword(const QString& password) { d->password = password; }
void SmtpClient::setAccessTokenSource(AccessTokenSource source) {
    d->accessTokenSource = std::move(source);
}
void SmtpClient::setUseEhlo(bool on) { d->useEhlo = on; }
bool SmtpClient::useEhlo() const { return d->useEhlo; }
void SmtpClient::setUseTls(bool on) { d->useTls = on; }
bool SmtpClient::useTls() const { return d->useTls; }
void SmtpClient::setPasswordPolicy(PasswordPolicy policy) { d->passwordPolicy = std::move(policy); }
void SmtpClient::setStatusHandler(StatusHandler handler) { d->statusHandler = std::move(handler); }
void SmtpClient::setConnectTimeoutMs(int ms) { d->connectTimeoutMs = ms; }
void SmtpClient::setReplyTimeoutMs(int ms) { d->replyTimeoutMs = ms; }
QStringList SmtpClient::advertisedMechanisms() const { return d->mechanisms; }
bool SmtpClient::authenticated() const { return d->authenticated; }
bool SmtpClient::encrypted() const { return d->transport.isOpen() && d->transport.encrypted(); }

void SmtpClient::addTrustedCaFile(const QString& path) {
    net::addTrustedCaFile(path.toStdString());
}

void SmtpClient::connect() {
    if (d->transport.isOpen()) d->transport.close();
    d->authenticated = false;
    d->mechanisms.clear();
    d->openTcp();
    if (d->useTls) d->startImplicitTls();
    d->status(shownStatus(kConnected));
    try {
        const SmtpReply greeting = d->readReply();
        Impl::expect(greeting, {220});
        d->greet();
        d->upgradeBeforeSignIn();
    } catch (...) {
        disconnect();
        throw;
    }
}

void SmtpClient::send(const MailMessage& message) {
    d->endWritten = false;
    message.validate();
    if (!d->transport.isOpen())
        throw SmtpError(SmtpError::Kind::ConnectionClosed, keptWords(kNotConnected));
    // BDAT carries the text as it is; DATA needs it dot-stuffed and closed by ".".
    const MailMessage::Text text =
        message.prepare(!d->chunking, [this](MailMessage::PartKind kind) {
            d->status(shownStatus(kind == MailMessage::PartKind::Attachment ? kEncodingAttachment
                                                                            : kEncodingText));
        });

    const bool login = !d->authenticated && d->wouldSignIn();
    if (login) {
        d->sendLine("RSET");
        d->readReply();
        d->authenticate();
    }
    d->lastReply.clear();
    d->lastMessageId = QString::fromStdString(text.messageId());
    try {
        d->transaction(message, text, !login);
        // A success followed by more replies: which of them was the server's word on the
        // message cannot be told.
        expectNothingUnasked(d->transport);
    } catch (SmtpError& e) {
        e.setEndOfMessageWritten(d->endWritten);
        throw;
    }
}

QString SmtpClient::lastReply() const { return d->lastReply; }
QString SmtpClient::lastMessageId() const { return d->lastMessageId; }

void SmtpClient::interrupt() { d->transport.interrupt(); }

bool SmtpClient::connected() {
    if (d->transport.isOpen() && d->transport.broken()) {
        d->transport.close();
        d->authenticated = false;
        d->status(shownStatus(kDisconnected));
        return false;
    }
    return d->transport.isOpen();
}

void SmtpClient::disconnect() {
    d->authenticated = false;
    if (!d->transport.isOpen()) return;
    d->status(shownStatus(kDisconnecting));
    d->transport.writeWithoutWaiting("QUIT\r\n");
    d->transport.close();
    d->status(shownStatus(kDisconnected));
}

}  // namespace net
