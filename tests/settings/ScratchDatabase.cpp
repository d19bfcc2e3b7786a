#include "ScratchDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <stdexcept>

namespace {

// Runs a program to its end (at most 60 s) and returns its standard output.
QByteArray runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(5000);
        throw std::runtime_error((program + " " + arguments.join(' ') + " failed: " +
                                  QString::fromLocal8Bit(process.readAllStandardError()))
                                     .toStdString());
    }
    return process.readAllStandardOutput();
}

QVariant jsonValue(const QJsonObject& row, const char* column) {
    return row.contains(column) ? row.value(column).toVariant() : QVariant();
}

}  // namespace

ScratchDatabase::ScratchDatabase() {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    path_ = dir_.filePath("settings.mdb");
    runTool(TESSALY_DB_TOOL, {"create", path_});
}

QString ScratchDatabase::connectionText() const {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path_ + ";Persist Security Info=False";
}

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
    query.setValue(column, value);
    query.post();
}

QList<SetupRow> ScratchDatabase::setupRowsFromMdbJson() const {
    QList<SetupRow> rows;
    const QList<QByteArray> lines = runTool("mdb-json", {path_, "tblSetup"}).split('\n');
    for (const QByteArray& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject row = QJsonDocument::fromJson(line).object();
        rows.append({jsonValue(row, "SMTP"), jsonValue(row, "Port"), jsonValue(row, "Type"),
                     jsonValue(row, "Username"), jsonValue(row, "Password"),
                     jsonValue(row, "FromEmail"), jsonValue(row, "SSL")});
    }
    return rows;
}
