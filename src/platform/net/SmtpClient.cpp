#include "platform/net/SmtpClient.h"

#include "platform/net/HostText.h"
#include "platform/net/LocalHostName.h"
#include "platform/net/MailMessage.h"
#include "platform/net/SmtpReply.h"
#include "platform/net/SmtpTransport.h"
#include "platform/net/TlsContext.h"

#include <QByteArray>
#include <cstring>
#include <netdb.h>
#include <optional>

namespace net {
namespace {

// A reply may not go on for ever: a server that keeps sending continuation lines fails too.
constexpr int kMaxReplyLines = 1000;

std::string numericHost(const sockaddr* address, socklen_t length) {
    char text[NI_MAXHOST] = {};
    if (getnameinfo(address, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) return "?";
    return text;
}

std::string base64Of(const QString& text) { return text.toUtf8().toBase64().toStdString(); }

// The first word of an EHLO line, upper case: the extension's keyword.
QString keywordOf(const std::string& line) {
    const QString text = QString::fromUtf8(line).trimmed();
    return text.section(QLatin1Char(' '), 0, 0).toUpper();
}

// The Message-ID of the message about to go out, read from its header block (the first
// piece holds the headers; the header is written on a line of its own).
QString messageIdIn(const std::vector<MailMessage::Piece>& data) {
    if (data.empty()) return {};
    const std::string& text = *data.front();
    const std::string headers = "\r\n" + text.substr(0, text.find("\r\n\r\n"));
    const std::string name = "\r\nMessage-ID: <";
    const std::size_t at = headers.find(name);
    if (at == std::string::npos) return {};
    const std::size_t start = at + name.size();
    const std::size_t end = headers.find('>', start);
    if (end == std::string::npos) return {};
    return QString::fromStdString(headers.substr(start, end - start));
}

}  // namespace

class SmtpClient::Impl {
public:
    QString host;
    int port = kDefaultPort;
    SmtpAuthentication authentication = SmtpAuthentication::None;
    QString username;
    QString password;
    bool useEhlo = true;
    QString heloName;
    bool useTls = false;
    StatusHandler statusHandler;
    int connectTimeoutMs = kDefaultConnectTimeoutMs;
    int replyTimeoutMs = kDefaultReplyTimeoutMs;

    SmtpTransport transport;
    QStringList mechanisms;
    bool pipelining = false;
    bool startTlsOffered = false;
    bool authenticated = false;
    QString lastReply;
    QString lastMessageId;

    void status(const QString& text) {
        if (statusHandler) statusHandler(text);
    }

    SmtpReply readReply() {
        const long long deadline = steadyNowMs() + replyTimeoutMs;
        SmtpReply reply;
        for (int count = 0; count < kMaxReplyLines; ++count) {
            const long long left = std::max(1LL, deadline - steadyNowMs());
            const std::string line = transport.readLine(static_cast<int>(left), kMaxReplyLineLength);
            int code = 0;
            std::string text;
            bool last = false;
            if (!parseReplyLine(line, code, text, last) || (count > 0 && code != reply.code)) {
                transport.markBroken();
                throw SmtpError(SmtpError::Kind::Network, "The server sent a malformed reply: " + line.substr(0, 200));
            }
            reply.code = code;
            reply.lines.push_back(std::move(text));
            if (last) return reply;
        }
        transport.markBroken();
        throw SmtpError(SmtpError::Kind::Network, "The server sent a reply of too many lines.");
    }

    void sendLine(const std::string& line) { transport.write(line + "\r\n", replyTimeoutMs); }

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

    std::string greetingName() const {
        return heloName.isEmpty() ? localHostName() : heloName.toStdString();
    }

    void openTcp() {
        const std::string hostText = host.toStdString();
        if (!useTls && !isNumericAddress(hostText)) status(QStringLiteral("Resolving hostname %1.").arg(host));
        if (port < 1 || port > 65535) {
            throw SmtpError(SmtpError::Kind::Network, "The port " + std::to_string(port) + " is not a valid port number.");
        }
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const int resolved = getaddrinfo(hostText.c_str(), std::to_string(port).c_str(), &hints, &found);
        if (resolved != 0 || !found) {
            throw SmtpError(SmtpError::Kind::Network,
                            "The host name '" + hostText + "' could not be resolved: " + gai_strerror(resolved) + ".");
        }
        const long long deadline = steadyNowMs() + connectTimeoutMs;
        std::optional<SmtpError> lastError;
        for (addrinfo* a = found; a; a = a->ai_next) {
            if (!useTls) status(QStringLiteral("Connecting to %1.").arg(QString::fromStdString(numericHost(a->ai_addr, a->ai_addrlen))));
            sockaddr_storage address{};
            std::memcpy(&address, a->ai_addr, a->ai_addrlen);
            try {
                transport.open(address, a->ai_addrlen, static_cast<int>(std::max(1LL, deadline - steadyNowMs())));
                lastError.reset();
                break;
            } catch (const SmtpError& e) {
                lastError = e;
            }
            if (steadyNowMs() >= deadline) break;
        }
        freeaddrinfo(found);
        if (lastError) throw *lastError;
    }

    void greet() {
        const std::string name = greetingName();
        mechanisms.clear();
        pipelining = false;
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
        return authentication == SmtpAuthentication::Login && mechanisms.contains(QLatin1String("LOGIN"));
    }

    // LOGIN would send the password in the clear: move to TLS first when the server offers it.
    void upgradeBeforeLogin() {
        if (transport.encrypted() || !startTlsOffered || !wouldSendPassword()) return;
        command("STARTTLS", {220});
        transport.startTls(host.toStdString(), replyTimeoutMs);
        sendLine("EHLO " + greetingName());
        const SmtpReply reply = readReply();
        expect(reply, {250});
        mechanisms.clear();
        pipelining = false;
        startTlsOffered = false;
        takeExtensions(reply);
    }

    void authenticate() {
        command("AUTH LOGIN", {334});
        command(base64Of(username), {334});
        command(base64Of(password), {235});
        authenticated = true;
    }

    // RSET (any reply accepted), then MAIL FROM and RCPT TO. With PIPELINING they go out in one
    // write; the replies are still read and judged in order, every one of them, so that the
    // stream stays in step when one is refused.
    void envelope(const MailMessage& message, bool withReset) {
        struct Step {
            std::string line;
            std::vector<int> codes;  // empty: any reply
        };
        std::vector<Step> commands;
        if (withReset) commands.push_back({"RSET", {}});
        commands.push_back({"MAIL FROM:<" + message.fromAddress().toStdString() + ">", {250}});
        for (const QStringList& list : {message.to(), message.cc(), message.bcc()}) {
            for (const QString& address : list) commands.push_back({"RCPT TO:<" + address.toStdString() + ">", {250, 251}});
        }
        if (!pipelining) {
            for (const Step& step : commands) command(step.line, step.codes);
            return;
        }
        std::string batch;
        for (const Step& step : commands) batch += step.line + "\r\n";
        transport.write(batch, replyTimeoutMs);
        std::optional<SmtpError> refusal;
        for (const Step& step : commands) {
            const SmtpReply reply = readReply();
            if (refusal) continue;
            try {
                expect(reply, step.codes);
            } catch (const SmtpError& e) {
                refusal = e;
            }
        }
        if (refusal) throw *refusal;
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
void SmtpClient::setUseEhlo(bool on) { d->useEhlo = on; }
bool SmtpClient::useEhlo() const { return d->useEhlo; }
void SmtpClient::setHeloName(const QString& name) { d->heloName = name; }
void SmtpClient::setUseTls(bool on) { d->useTls = on; }
bool SmtpClient::useTls() const { return d->useTls; }
void SmtpClient::setStatusHandler(StatusHandler handler) { d->statusHandler = std::move(handler); }
void SmtpClient::setConnectTimeoutMs(int ms) { d->connectTimeoutMs = ms; }
void SmtpClient::setReplyTimeoutMs(int ms) { d->replyTimeoutMs = ms; }
QStringList SmtpClient::advertisedMechanisms() const { return d->mechanisms; }
bool SmtpClient::authenticated() const { return d->authenticated; }
bool SmtpClient::encrypted() const { return d->transport.isOpen() && d->transport.encrypted(); }

void SmtpClient::addTrustedCaFile(const QString& path) { net::addTrustedCaFile(path.toStdString()); }

void SmtpClient::connect() {
    if (d->transport.isOpen()) d->transport.close();
    d->authenticated = false;
    d->mechanisms.clear();
    d->openTcp();
    if (d->useTls) d->transport.startTls(d->host.toStdString(), d->connectTimeoutMs);
    d->status(QStringLiteral("Connected."));
    try {
        const SmtpReply greeting = d->readReply();
        Impl::expect(greeting, {220});
        d->greet();
        d->upgradeBeforeLogin();
    } catch (...) {
        disconnect();
        throw;
    }
}

void SmtpClient::send(const MailMessage& message) {
    message.validate();
    if (!d->transport.isOpen()) throw SmtpError(SmtpError::Kind::ConnectionClosed, "Not connected.");
    const std::vector<MailMessage::Piece> data = message.smtpDataPieces([this](MailMessage::PartKind kind) {
        d->status(kind == MailMessage::PartKind::Attachment ? QStringLiteral("Encoding attachment")
                                                            : QStringLiteral("Encoding text"));
    });

    const bool login = !d->authenticated && d->wouldSendPassword();
    if (login) {
        d->sendLine("RSET");
        d->readReply();
        d->authenticate();
    }
    d->lastReply.clear();
    d->lastMessageId = messageIdIn(data);
    d->envelope(message, !login);
    d->command("DATA", {354});
    for (const MailMessage::Piece& piece : data) d->transport.write(*piece, d->replyTimeoutMs);
    const SmtpReply accepted = d->readReply();
    Impl::expect(accepted, {250});
    d->lastReply = QString::number(accepted.code) + QLatin1Char(' ') + QString::fromStdString(accepted.text());
}

QString SmtpClient::lastReply() const { return d->lastReply; }
QString SmtpClient::lastMessageId() const { return d->lastMessageId; }

void SmtpClient::interrupt() { d->transport.interrupt(); }

bool SmtpClient::connected() {
    if (d->transport.isOpen() && d->transport.broken()) {
        d->transport.close();
        d->authenticated = false;
        d->status(QStringLiteral("Disconnected."));
        return false;
    }
    return d->transport.isOpen();
}

void SmtpClient::disconnect() {
    d->authenticated = false;
    if (!d->transport.isOpen()) return;
    d->status(QStringLiteral("Disconnecting."));
    d->transport.writeWithoutWaiting("QUIT\r\n");
    d->transport.close();
    d->status(QStringLiteral("Disconnected."));
}

}  // namespace net
