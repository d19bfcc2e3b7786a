// Commands that bring clients in from a CSV list and take a table out as CSV.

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
#include "common/VisibleText.h"
#include "platform/jet/Database.h"
#include "platform/jet/TableWriter.h"

namespace tessaly_db {

namespace {

ImportMapping mappingFromHeader(const ClientList& list) {
    const ImportMapping mapping = guessImportMapping(list.header);
    if (!mapping.complete())
        throw std::runtime_error(
            "cannot tell from the header which columns hold the name and the e-mail address "
            "(header: " +
            list.header.join(QChar(list.delimiter)).toStdString() + ")");
    return mapping;
}

// The counts, then every row not taken and every new client with a note, one per line. The
// list's text is outside text: it is printed with its control characters made visible.
std::string summary(const ImportPlan& plan, const ClientList& list) {
    std::string out = "encoding: " + std::string(csvEncodingName(list.encoding)) + "\n";
    out += "new: " + std::to_string(plan.newCount) + "\n";
    out += "already present: " + std::to_string(plan.presentCount) + "\n";
    out += "refused: " + std::to_string(plan.refusedCount) + "\n";
    if (plan.emptyCount > 0) out += "empty rows skipped: " + std::to_string(plan.emptyCount) + "\n";
    const auto print = [&](const ImportRow& row) {
        out += "line " + std::to_string(row.line) + ": " +
               importOutcomeText(row.outcome).toStdString() + ": " +
               VisibleText(row.reason).toStdString() + "\n";
    };
    std::size_t noted = 0;
    for (const ImportRow& row : plan.notTaken) {
        while (noted < plan.noted.size() && plan.noted[noted].line < row.line)
            print(plan.noted[noted++]);
        print(row);
    }
    while (noted < plan.noted.size()) print(plan.noted[noted++]);
    return out;
}

// Exit 0 when every row of the list became a client, 1 when some were skipped or refused.
int runImportCsv(const std::vector<std::string>& args) {
    if (args.size() != 3) throw UsageError{"expects three arguments"};
    const ClientList list = inspectClientList(QString::fromStdString(args[2]));
    ImportSettings settings;
    settings.encoding = list.encoding;
    settings.delimiter = list.delimiter;
    settings.mapping = mappingFromHeader(list);
    jet::TableWriter writer(args[0]);
    const ImportPlan plan = commitImport(writer, args[1], list, settings);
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
