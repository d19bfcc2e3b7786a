#include "ClientFile.h"

#include "ToolProcess.h"

#include "platform/db/ConnectionText.h"
#include "platform/jet/Database.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace {

QByteArray clientJson(const Client& client) {
    QJsonObject row;
    row["FullName"] = client.fullName;
    row["Email"] = client.email;
    return QJsonDocument(row).toJson(QJsonDocument::Compact);
}

}  // namespace

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

ClientFile::ClientFile() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    path_ = dir_.filePath("clients.mdb");
    runTool(TESSALY_DB_TOOL, {"create", path_});
}

QString ClientFile::connectionText() const { return db::connectionTextFor(path_); }

void ClientFile::addClients(const QList<Client>& clients) const {
    if (clients.isEmpty()) return;
    QByteArray lines;
    for (const Client& client : clients) lines += clientJson(client) + '\n';
    runTool(TESSALY_DB_TOOL, {"insert", path_, "tblClients"}, lines);
}

void ClientFile::populate(int count) const {
    runTool(TESSALY_DB_TOOL, {"populate", path_, QString::number(count)});
}

void ClientFile::renameClient(const QString& fullName, const QString& newName) const {
    QJsonObject change;
    change["FullName"] = newName;
    runTool(TESSALY_DB_TOOL,
            {"update", path_, "tblClients", "FullName", fullName,
             QString::fromUtf8(QJsonDocument(change).toJson(QJsonDocument::Compact))});
}

void ClientFile::leaveAutoNumbers(int count) const {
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

QList<Client> ClientFile::clientsFromMdbJson() const {
    QList<Client> clients;
    for (const QByteArray& line : runTool("mdb-json", {path_, "tblClients"}).split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        const QJsonObject row = QJsonDocument::fromJson(line).object();
        clients.append({row.value("FullName").toString(), row.value("Email").toString()});
    }
    return clients;
}

QList<Client> ClientFile::clientsFromEngine() const {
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
