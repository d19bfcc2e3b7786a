#include "SmtpPeers.h"

#include "TestPki.h"

#include "UnansweredListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

namespace testpeers {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

QList<QJsonObject> readJsonLines(const QString& path) {
    QList<QJsonObject> objects;
    for (const QByteArray& line : readAll(path).split('\n')) {
        if (!line.trimmed().isEmpty()) objects << QJsonDocument::fromJson(line).object();
    }
    return objects;
}

}  // namespace

AiosmtpdPeer::AiosmtpdPeer(Tls tls, const QString& certificate, const QString& key,
                           const QStringList& excludedMechanisms) {
    QStringList arguments{"--out", out_.path(), "--user", kUser, "--password", kPassword};
    for (const QString& mechanism : excludedMechanisms) arguments << "--exclude-auth" << mechanism;
    if (tls != Tls::None) {
        const TestPki& pki = TestPki::get();
        arguments << (tls == Tls::Implicit ? "--implicit-tls" : "--starttls")
                  << (certificate.isEmpty() ? pki.serverCertificate : certificate)
                  << (key.isEmpty() ? pki.serverKey : key);
    }
    process_ = std::make_unique<PeerProcess>(QStringLiteral("aiosmtpd_peer.py"), arguments);
}

void AiosmtpdPeer::listenAt(const QString& address, int port) {
    process_->addArguments({"--bind", address, "--port", QString::number(port)});
}

bool AiosmtpdPeer::start(QString* error) { return process_->start(error); }

QString AiosmtpdPeer::tokensFile() const { return out_.path() + "/tokens"; }

void AiosmtpdPeer::refuseSignIns(const QString& reply) {
    QFile file(out_.path() + "/refusal");
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(reply.toUtf8());
}

void AiosmtpdPeer::acceptTokens(const QStringList& tokens) {
    QFile file(tokensFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(tokens.join('\n').toUtf8() + '\n');
}

QStringList AiosmtpdPeer::messageFiles() const {
    QStringList files;
    for (const QString& name : QDir(out_.path()).entryList({"*.eml"}, QDir::Files, QDir::Name)) {
        files << out_.path() + "/" + name;
    }
    return files;
}

QByteArray AiosmtpdPeer::messageBytes(int index) const {
    return readAll(messageFiles().value(index));
}

QJsonObject AiosmtpdPeer::envelope(int index) const {
    QString file = messageFiles().value(index);
    file.replace(QStringLiteral(".eml"), QStringLiteral(".json"));
    return QJsonDocument::fromJson(readAll(file)).object();
}

QList<QJsonObject> AiosmtpdPeer::authAttempts() const {
    return readJsonLines(out_.path() + "/auth.jsonl");
}

IdentityServer::IdentityServer(const QString& issuedTokensFile) {
    const TestPki& pki = TestPki::get();
    process_ = std::make_unique<PeerProcess>(
        QStringLiteral("identity_server.py"),
        QStringList{"--out", out_.path(), "--cert", pki.serverCertificate, "--key", pki.serverKey,
                    "--issued", issuedTokensFile});
}

bool IdentityServer::start(QString* error) { return process_->start(error); }

QString IdentityServer::url(const QString& path) const {
    return QStringLiteral("https://localhost:%1%2").arg(port()).arg(path);
}

void IdentityServer::control(const QJsonObject& settings) {
    QFile file(out_.path() + "/control.json");
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(settings).toJson());
}

QList<QJsonObject> IdentityServer::requests() const {
    return readJsonLines(out_.path() + "/requests.jsonl");
}

int IdentityServer::grants(const QString& grantType) const {
    int count = 0;
    for (const QJsonObject& request : requests())
        count += request["grant_type"].toString() == grantType;
    return count;
}

ScriptedPeer::ScriptedPeer(const QString& scriptJson, Tls tls) {
    QStringList arguments{"--script", scriptJson, "--record", dir_.path() + "/record"};
    if (tls != Tls::None) {
        const TestPki& pki = TestPki::get();
        arguments << (tls == Tls::Implicit ? "--tls" : "--starttls") << pki.serverCertificate
                  << pki.serverKey;
    }
    process_ = std::make_unique<PeerProcess>(QStringLiteral("scripted_smtp_peer.py"), arguments);
}

bool ScriptedPeer::start(QString* error) { return process_->start(error); }

QByteArray ScriptedPeer::record() const { return readAll(dir_.path() + "/record"); }

QStringList ScriptedPeer::turns() const {
    return QString::fromUtf8(readAll(dir_.path() + "/record.turns"))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

SinkPeer::SinkPeer() = default;

SinkPeer::~SinkPeer() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
}

bool SinkPeer::start(QString* error) {
    const QString program = QStringLiteral("/usr/sbin/smtp-sink");
    if (!QFile::exists(program)) {
        *error = QStringLiteral("smtp-sink is missing (package postfix)");
        return false;
    }
    port_ = UnansweredListener::closedPort();
    // smtp-sink refuses to run as root unless told whom to become, and an ordinary user
    // cannot become anyone else: it would die after binding, and every connection would close.
    QStringList arguments;
    if (::geteuid() == 0) arguments = {"-u", "nobody"};
    arguments << QStringLiteral("127.0.0.1:%1").arg(port_) << "64";
    process_.start(program, arguments);
    if (!process_.waitForStarted(5000)) {
        *error = process_.errorString();
        return false;
    }
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (accepts(port_)) return true;
        QThread::msleep(20);
    }
    *error = QStringLiteral("smtp-sink did not accept connections on port %1").arg(port_);
    return false;
}

}  // namespace testpeers
