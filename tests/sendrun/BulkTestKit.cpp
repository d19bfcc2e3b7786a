#include "BulkTestKit.h"

#include "PeerProcess.h"
#include "ToolProcess.h"

#include "platform/db/ConnectionText.h"
#include "platform/jet/CreateDatabase.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace bulktest {

QByteArray runTessalyDb(const QStringList& arguments, const QByteArray& input) {
    return runTool(QStringLiteral(TESSALY_DB_TOOL), arguments, input);
}

namespace {

// The clients and the settings record, through tessaly-db.
QList<int> fillDatabase(const QString& path, const QList<Client>& clients,
                        const SetupRecord* setup) {
    QList<int> ids;
    if (!clients.isEmpty()) {
        QByteArray rows;
        for (const Client& c : clients) {
            QJsonObject row = c.more;
            row.insert(QStringLiteral("FullName"), c.fullName);
            row.insert(QStringLiteral("Email"), c.email);
            rows += QJsonDocument(row).toJson(QJsonDocument::Compact) + '\n';
        }
        const QByteArray printed =
            runTessalyDb({QStringLiteral("insert"), path, QStringLiteral("tblClients")}, rows);
        for (const QByteArray& line : printed.split('\n'))
            if (!line.trimmed().isEmpty()) ids.append(line.trimmed().toInt());
    }
    if (setup) {
        QJsonObject row{{QStringLiteral("SMTP"), setup->smtp},
                        {QStringLiteral("Port"), setup->port},
                        {QStringLiteral("Type"), setup->type},
                        {QStringLiteral("FromEmail"), setup->fromEmail},
                        {QStringLiteral("SSL"), setup->ssl}};
        runTessalyDb({QStringLiteral("insert"), path, QStringLiteral("tblSetup")},
                     QJsonDocument(row).toJson(QJsonDocument::Compact) + '\n');
    }
    return ids;
}

}  // namespace

QList<int> makeDatabase(const QString& path, const QList<Client>& clients,
                        const SetupRecord* setup) {
    runTessalyDb({QStringLiteral("create"), path});
    return fillDatabase(path, clients, setup);
}

QList<int> makeDatabase(const QString& path, const QList<Client>& clients, const SetupRecord* setup,
                        const QStringList& moreClientColumns) {
    std::vector<std::string> columns;
    for (const QString& column : moreClientColumns) columns.push_back(column.toStdString());
    jet::createDatabase(QFile::encodeName(path).toStdString(), columns);
    return fillDatabase(path, clients, setup);
}

QString connectionText(const QString& path) { return db::connectionTextFor(path); }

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
