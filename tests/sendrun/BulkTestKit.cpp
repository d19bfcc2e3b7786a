#include "BulkTestKit.h"

#include "PeerProcess.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace bulktest {

testsupport::SetupRow loopbackSetup() {
    testsupport::SetupRow setup;
    setup.SMTP = QStringLiteral("127.0.0.1");
    setup.Port = QString();
    setup.Type = QStringLiteral("None");
    setup.FromEmail = QStringLiteral("sender@example.com");
    setup.SSL = 0;
    return setup;
}

void useMachineSettings(const QString& dir, const QString& echoHost) {
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir));
    QFile ini(QDir(dir).filePath(QStringLiteral("ORVESSA.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[General]\nEchoHost=" + echoHost.toUtf8() + "\n");
}

BulkPeer::BulkPeer(const QStringList& options)
    : process_(std::make_unique<testpeers::PeerProcess>(
          QStringLiteral("../sendrun/bulk_smtp_peer.py"),
          QStringList{QStringLiteral("--out"), out_.path()} + options)) {}

BulkPeer::~BulkPeer() = default;

bool BulkPeer::start(QString* error) { return process_->start(error); }

int BulkPeer::port() const { return process_->port(); }

int BulkPeer::messageCount() const {
    return int(QDir(out_.path()).entryList({QStringLiteral("*.eml")}, QDir::Files).size());
}

int BulkPeer::authAttempts() const {
    QFile file(out_.path() + QStringLiteral("/auth.jsonl"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return int(file.readAll().count('\n'));
}

QStringList BulkPeer::messageFiles() const {
    QStringList files;
    const QDir dir(out_.path());
    for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}

QList<BulkPeer::Message> BulkPeer::messages() const {
    QList<Message> result;
    const QDir dir(out_.path());
    for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        Message m;
        m.file = dir.filePath(name);
        QFile envelope(
            dir.filePath(QString(name).replace(QStringLiteral(".eml"), QStringLiteral(".json"))));
        if (envelope.open(QIODevice::ReadOnly)) {
            const QJsonObject e = QJsonDocument::fromJson(envelope.readAll()).object();
            m.mailFrom = e.value(QStringLiteral("mail_from")).toString();
            for (const QJsonValue& to : e.value(QStringLiteral("rcpt_tos")).toArray())
                m.rcptTos.append(to.toString());
        }
        m.mime = testpeers::mimeSummary(m.file);
        result.append(m);
    }
    return result;
}

QByteArray partContent(const QJsonObject& mime, int index) {
    const QJsonArray parts = mime.value(QStringLiteral("parts")).toArray();
    return QByteArray::fromBase64(
        parts.at(index).toObject().value(QStringLiteral("payload_base64")).toString().toLatin1());
}

}  // namespace bulktest
