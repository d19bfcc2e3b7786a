/*
 * Creates a database file in a temporary folder with the project's tool, then lets tests write to
 * it and read it back. Each write opens a connection of its own, so a query that a test already
 * has open sees it as another program's change. Reading back runs mdb-json on the file instead of
 * the database layer, so an error in that layer's writing is not hidden by its own reading.
 */
#include "ScratchDatabase.h"

#include "ToolProcess.h"

#include "platform/db/Connection.h"
#include "platform/db/ConnectionText.h"
#include "platform/db/Query.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace {

// A column that the JSON object lacks becomes an invalid QVariant, which SetupRow takes as null.
QVariant jsonValue(const QJsonObject& row, const char* column) {
    return row.contains(column) ? row.value(column).toVariant() : QVariant();
}

}  // namespace

ScratchDatabase::ScratchDatabase() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    path_ = dir_.filePath("settings.mdb");
    runTool(TESSALY_DB_TOOL, {"create", path_});
}

QString ScratchDatabase::connectionText() const { return db::connectionTextFor(path_); }

void ScratchDatabase::addSetupRow(const SetupRow& row) const {
    db::Connection connection;
    connection.setConnectionString(connectionText());
    connection.open();
    db::Query query(&connection);
    query.addSqlLine("select * from tblSetup");
    query.open();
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
    db::Connection connection;
    connection.setConnectionString(connectionText());
    connection.open();
    db::Query query(&connection);
    query.addSqlLine("select * from tblSetup");
    query.open();
    // No record is looked for: after opening, the query stands on the first one.
    query.setValue(column, value);
    query.post();
}

QList<SetupRow> ScratchDatabase::setupRowsFromMdbJson() const {
    QList<SetupRow> rows;
    const QList<QByteArray> lines = runTool("mdb-json", {path_, "tblSetup"}).split('\n');
    for (const QByteArray& line : lines) {
        // Splitting output that ends in a newline leaves an empty last piece, which is no record.
        if (line.trimmed().isEmpty()) continue;
        const QJsonObject row = QJsonDocument::fromJson(line).object();
        // The values are matched by position, so they must follow the order of SetupRow's members.
        rows.append({jsonValue(row, "SMTP"), jsonValue(row, "Port"), jsonValue(row, "Type"),
                     jsonValue(row, "Username"), jsonValue(row, "Password"),
                     jsonValue(row, "FromEmail"), jsonValue(row, "SSL")});
    }
    return rows;
}
