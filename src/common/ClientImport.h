#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace jet {
class Database;
class TableWriter;
struct TableDefinition;
}  // namespace jet

// Bringing a list of clients from a spreadsheet into the client table: which columns hold
// what, what becomes of each row, and the one commit that writes the new clients.

// The list's columns (0-based) that hold a client's name and address; -1 where none.
// A full-name column wins over first and last name, which are otherwise joined.
struct ImportMapping {
    int fullName = -1;
    int firstName = -1;
    int lastName = -1;
    int email = -1;

    bool hasName() const { return fullName >= 0 || firstName >= 0 || lastName >= 0; }
    bool complete() const { return hasName() && email >= 0; }
};

// The mapping that the header's captions suggest, compared in any case and without blanks,
// hyphens and underscores: "Name", "Full Name", "Client Name" for the full name, "First
// Name"/"Given Name" and "Last Name"/"Surname"/"Family Name" for its parts, "Email",
// "E-mail", "Email Address", "Mail" for the address. The first caption that fits wins.
ImportMapping guessImportMapping(const QStringList& header);

enum class ImportOutcome { New, AlreadyPresent, Refused };

// What becomes of one row of the list.
struct ImportRow {
    int row = 0;  // the row's number as a spreadsheet shows it, the header being row 1
    QString fullName;
    QString email;
    ImportOutcome outcome = ImportOutcome::New;
    QString reason;  // why it is not taken; empty for a new client
};

struct ImportPlan {
    std::vector<ImportRow> rows;  // in the list's order; blank rows are left out
    int newCount = 0;
    int presentCount = 0;
    int refusedCount = 0;
};

// Addresses already in `table` (its Email column), case-folded.
QSet<QString> existingAddresses(jet::Database& database, const jet::TableDefinition& table);

// Judges every record after the header (records[0]) with the client checks, the column's
// length and a line break in a field; an address already in the table or earlier in the
// list (case-insensitive) is already present and skipped. `maxLength` is what the text
// columns hold.
ImportPlan planImport(const std::vector<QStringList>& records, const ImportMapping& mapping,
                      const QSet<QString>& existing, int maxLength);

// The text columns' length in `table`: the smaller of FullName's and Email's.
int importMaxLength(const jet::TableDefinition& table);

// Writes the plan's new clients into `table` in one commit: all of them or, when the
// engine refuses any, none. Returns how many were written.
int commitImport(jet::TableWriter& writer, const jet::TableDefinition& table,
                 const ImportPlan& plan);

// The rows that were not taken, as CSV for spreadsheets: a header, then row number, full
// name, address, outcome and reason of each.
std::string importReportCsv(const ImportPlan& plan);

// "already present", "refused" or "new".
QString importOutcomeText(ImportOutcome outcome);
