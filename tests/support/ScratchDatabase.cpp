#include "ScratchDatabase.h"

#include "Oracles.h"
#include "ToolProcess.h"

#include "platform/db/Connection.h"
#include "platform/db/ConnectionText.h"
#include "platform/db/Query.h"
#include "platform/jet/CreateDatabase.h"
#include "platform/jet/Database.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace testsupport {

namespace {

QJsonValue textOrNull(const QString& text) {
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonObject clientRow(const Client& client) {
    QJsonObject row;
    row["FullName"] = textOrNull(client.fullName);
    row["Email"] = textOrNull(client.email);
    return row;
}

QVariant jsonValue(const QJsonObject& row, const char* column) {
    return row.contains(column) ? row.value(column).toVariant() : QVariant();
}

// Each row of `table` as mdb-json reads it; a missing mdb-json fails the test, naming it.
QList<QJsonObject> mdbJsonRows(const QString& path, const QString& table) {
    const std::string missing = oracleMissing(Oracle::MdbJson);
    if (!missing.empty()) throw std::runtime_error(missing);
    QList<QJsonObject> rows;
    for (const QByteArray& line : runTool("mdb-json", {path, table}).split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        rows.append(QJsonDocument::fromJson(line).object());
    }
    return rows;
}

// A connection of its own and the settings table open on it.
struct SetupTable {
    explicit SetupTable(const QString& connectionText) {
        connection.setConnectionString(connectionText);
        connection.open();
        query.addSqlLine("select * from tblSetup");
        query.open();
    }
    db::Connection connection;
    db::Query query{&connection};
};

}  // namespace

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

QByteArray runTessalyDb(const QStringList& arguments, const QByteArray& input) {
    return runTool(QStringLiteral(TESSALY_DB_TOOL), arguments, input);
}

ScratchDatabase::ScratchDatabase(const QList<Client>& clients)
    : ScratchDatabase(std::make_unique<QTemporaryDir>(), QString(), clients) {}

ScratchDatabase ScratchDatabase::at(const QString& path, const QList<Client>& clients) {
    return ScratchDatabase(nullptr, path, clients);
}

ScratchDatabase ScratchDatabase::withClientColumns(const QString& path,
                                                   const QStringList& columns) {
    return ScratchDatabase(nullptr, path, {}, columns);
}

ScratchDatabase::ScratchDatabase(std::unique_ptr<QTemporaryDir> dir, const QString& path,
                                 const QList<Client>& clients, const QStringList& moreClientColumns)
    : dir_(std::move(dir)), path_(path) {
    if (dir_) {
        if (!dir_->isValid()) throw std::runtime_error("no temporary folder");
        path_ = dir_->filePath("clients.mdb");
    }
    if (moreClientColumns.isEmpty()) {
        runTessalyDb({"create", path_});
    } else {
        std::vector<std::string> columns;
        for (const QString& column : moreClientColumns) columns.push_back(column.toStdString());
        jet::createDatabase(QFile::encodeName(path_).toStdString(), columns);
    }
    ids_ = addClients(clients);
}

QString ScratchDatabase::connectionText() const { return db::connectionTextFor(path_); }

QList<int> ScratchDatabase::addClients(const QList<Client>& clients) const {
    QList<QJsonObject> rows;
    for (const Client& client : clients) rows.append(clientRow(client));
    return addClientRows(rows);
}

QList<int> ScratchDatabase::addClientRows(const QList<QJsonObject>& rows) const {
    if (rows.isEmpty()) return {};
    QByteArray lines;
    for (const QJsonObject& row : rows)
        lines += QJsonDocument(row).toJson(QJsonDocument::Compact) + '\n';
    QList<int> ids;
    for (const QByteArray& line : runTessalyDb({"insert", path_, "tblClients"}, lines).split('\n'))
        if (!line.trimmed().isEmpty()) ids.append(line.trimmed().toInt());
    return ids;
}

void ScratchDatabase::populate(int count) const {
    runTessalyDb({"populate", path_, QString::number(count)});
}

void ScratchDatabase::renameClient(const QString& fullName, const QString& newName) const {
    QJsonObject change;
    change["FullName"] = newName;
    runTessalyDb({"update", path_, "tblClients", "FullName", fullName,
                  QString::fromUtf8(QJsonDocument(change).toJson(QJsonDocument::Compact))});
}

void ScratchDatabase::leaveAutoNumbers(int count) const {
    // The counter is the last value given, at byte 20 of the table definition's first page.
    qint64 offset = 0;
    {
        const auto database = jet::Database::open(path_.toStdString(), jet::OpenMode::ReadOnly);
        offset = qint64(database->table("tblClients").firstPage()) * qint64(jet::kPageSize) + 20;
    }
    const quint32 last = 0x7FFFFFFFu - quint32(count);
    char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((last >> (8 * i)) & 0xFF);
    QFile file(path_);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset) || file.write(bytes, 4) != 4)
        throw std::runtime_error("cannot set the AutoNumber counter of " + path_.toStdString());
}

QList<Client> ScratchDatabase::clientsFromMdbJson() const {
    QList<Client> clients;
    for (const QJsonObject& row : mdbJsonRows(path_, "tblClients"))
        clients.append({row.value("FullName").toString(), row.value("Email").toString()});
    return clients;
}

QList<Client> ScratchDatabase::clientsFromEngine() const {
    const auto database = jet::Database::open(path_.toStdString(), jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = database->table("tblClients");
    const auto name = static_cast<std::size_t>(table.columnIndex("FullName"));
    const auto email = static_cast<std::size_t>(table.columnIndex("Email"));
    const auto text = [](const jet::Value& value) {
        return value.isText() ? QString::fromStdString(value.asText()) : QString();
    };
    QList<Client> clients;
    for (const jet::Row& row : database->readRows(table))
        clients.append({text(row.values[name]), text(row.values[email])});
    return clients;
}

void ScratchDatabase::addSetupRow(const SetupRow& row) const {
    SetupTable table(connectionText());
    db::Query& query = table.query;
    query.append();
    query.setValue("SMTP", row.SMTP);
    query.setValue("Port", row.Port);
    query.setValue("Type", row.Type);
    query.setValue("Username", row.Username);
    query.setValue("Password", row.Password);
    query.setValue("FromEmail", row.FromEmail);
    query.setValue("SSL", row.SSL);
    query.post();
    query.close();
}

void ScratchDatabase::changeFirstSetupRow(const QString& column, const QVariant& value) const {
    SetupTable table(connectionText());
    table.query.setValue(column, value);
    table.query.post();
}

QList<SetupRow> ScratchDatabase::setupRowsFromMdbJson() const {
    QList<SetupRow> rows;
    for (const QJsonObject& row : mdbJsonRows(path_, "tblSetup"))
        rows.append({jsonValue(row, "SMTP"), jsonValue(row, "Port"), jsonValue(row, "Type"),
                     jsonValue(row, "Username"), jsonValue(row, "Password"),
                     jsonValue(row, "FromEmail"), jsonValue(row, "SSL")});
    return rows;
}

}  // namespace testsupport
