#include "ClientFile.h"

#include "ToolProcess.h"

#include "platform/db/ConnectionText.h"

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

QList<Client> ClientFile::clientsFromMdbJson() const {
    QList<Client> clients;
    for (const QByteArray& line : runTool("mdb-json", {path_, "tblClients"}).split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        const QJsonObject row = QJsonDocument::fromJson(line).object();
        clients.append({row.value("FullName").toString(), row.value("Email").toString()});
    }
    return clients;
}
