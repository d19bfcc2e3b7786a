// Commands that bring clients in from a CSV list and take a table out as CSV.

#include <QFile>
#include <QString>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "Command.h"
#include "JsonRowWriter.h"
#include "common/ClientImport.h"
#include "common/CsvText.h"
#include "common/TableCsvExport.h"
#include "platform/jet/Database.h"
#include "platform/jet/TableWriter.h"

namespace tessaly_db {

namespace {

QByteArray readWholeFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // The path goes in front because Qt's error text alone does not say which file failed.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(path + ": " + file.errorString().toStdString());
    return file.readAll();
}

// Picks the name and address columns from the first record. An empty list gives an empty header,
// and an incomplete mapping stops the import instead of guessing.
ImportMapping mappingFromHeader(const CsvTable& list) {
    const QStringList header = list.records.empty() ? QStringList() : list.records.front();
    const ImportMapping mapping = guessImportMapping(header);
    if (!mapping.complete())
        throw std::runtime_error(
            "cannot tell from the header which columns hold the name and the e-mail address "
            "(header: " +
            header.join(QChar(list.delimiter)).toStdString() + ")");
    return mapping;
}

// Gives the three counts, then one line for each row that was not added. With 3 new rows and 1
// already present, that is "new: 3", "already present: 1", "refused: 0" and a single row line.
std::string summary(const ImportPlan& plan, const CsvTable& list) {
    std::string out = "encoding: " + csvEncodingName(list.encoding).toStdString() + "\n";
    out += "new: " + std::to_string(plan.newCount) + "\n";
    out += "already present: " + std::to_string(plan.presentCount) + "\n";
    out += "refused: " + std::to_string(plan.refusedCount) + "\n";
    for (const ImportRow& row : plan.rows)
        if (row.outcome != ImportOutcome::New)
            out += "row " + std::to_string(row.row) + ": " +
                   importOutcomeText(row.outcome).toStdString() + ": " + row.reason.toStdString() +
                   "\n";
    return out;
}

// Exit 0 when every row of the list became a client, 1 when some were skipped or refused.
int runImportCsv(const std::vector<std::string>& args) {
    if (args.size() != 3) throw UsageError{"expects three arguments"};
    // The list is read and its header checked before the database is opened, so an unusable list
    // fails without touching it.
    const CsvTable list = readCsv(readWholeFile(args[2]));
    const ImportMapping mapping = mappingFromHeader(list);
    // Planning only reads: it needs the addresses already in the table and the column lengths.
    auto db = jet::Database::open(args[0], jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = db->table(args[1]);
    const ImportPlan plan =
        planImport(list.records, mapping, existingAddresses(*db, table), importMaxLength(table));
    // The reader is closed before the writer opens the same path. The plan and the table
    // definition are local objects and are still used below.
    db->close();
    jet::TableWriter writer(args[0]);
    commitImport(writer, table, plan);
    // Printed after the commit, so an exception from the commit leaves no summary claiming added
    // clients.
    writeOut(summary(plan, list));
    return plan.presentCount + plan.refusedCount == 0 ? 0 : 1;
}

int runExportCsv(const std::vector<std::string>& args) {
    if (args.size() != 2) throw UsageError{"expects two arguments"};
    auto db = jet::Database::open(args[0], jet::OpenMode::ReadOnly);
    // Pieces go to stdout as they are produced rather than being gathered into one string first. A
    // failed write throws out of the export, so the exit code 0 below is not reached.
    exportTableCsv(*db, db->table(args[1]),
                   [](std::string_view piece) { writeOut(std::string(piece)); });
    return 0;
}

// Constructing this object during static initialisation is what makes the command known to the
// registry.
RegisterCommand importCsv{
    {"import-csv", "FILE TABLE CSV",
     "add the clients of a CSV list in one commit; prints the counts and the rows not taken "
     "(exit 1 when any was not taken)",
     &runImportCsv}};
RegisterCommand exportCsv{
    {"export-csv", "FILE TABLE",
     "print every row of TABLE as CSV for spreadsheets (UTF-8 with BOM, header row)",
     &runExportCsv}};

}  // namespace

}  // namespace tessaly_db
