#include "SmtpPeers.h"

#include "TestPki.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace testpeers {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

AiosmtpdPeer::AiosmtpdPeer(Tls tls, const QString& certificate, const QString& key) {
    QStringList arguments{"--out", out_.path(), "--user", kUser, "--password", kPassword};
    if (tls != Tls::None) {
        const TestPki& pki = TestPki::get();
        arguments << (tls == Tls::Implicit ? "--implicit-tls" : "--starttls")
                  << (certificate.isEmpty() ? pki.serverCertificate : certificate)
                  << (key.isEmpty() ? pki.serverKey : key);
    }
    process_ = std::make_unique<PeerProcess>(QStringLiteral("aiosmtpd_peer.py"), arguments);
}

bool AiosmtpdPeer::start(QString* error) { return process_->start(error); }

QStringList AiosmtpdPeer::messageFiles() const {
    QStringList files;
    for (const QString& name : QDir(out_.path()).entryList({"*.eml"}, QDir::Files, QDir::Name)) {
        files << out_.path() + "/" + name;
    }
    return files;
}

QByteArray AiosmtpdPeer::messageBytes(int index) const { return readAll(messageFiles().value(index)); }

QJsonObject AiosmtpdPeer::envelope(int index) const {
    QString file = messageFiles().value(index);
    file.replace(QStringLiteral(".eml"), QStringLiteral(".json"));
    return QJsonDocument::fromJson(readAll(file)).object();
}

QList<QJsonObject> AiosmtpdPeer::authAttempts() const {
    QList<QJsonObject> attempts;
    for (const QByteArray& line : readAll(out_.path() + "/auth.jsonl").split('\n')) {
        if (!line.trimmed().isEmpty()) attempts << QJsonDocument::fromJson(line).object();
    }
    return attempts;
}

ScriptedPeer::ScriptedPeer(const QString& scriptJson, bool tls) {
    QStringList arguments{"--script", scriptJson, "--record", dir_.path() + "/record"};
    if (tls) {
        const TestPki& pki = TestPki::get();
        arguments << "--tls" << pki.serverCertificate << pki.serverKey;
    }
    process_ = std::make_unique<PeerProcess>(QStringLiteral("scripted_smtp_peer.py"), arguments);
}

bool ScriptedPeer::start(QString* error) { return process_->start(error); }

QByteArray ScriptedPeer::record() const { return readAll(dir_.path() + "/record"); }

}  // namespace testpeers
