#pragma once

#include "common/CsvText.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace jet {
class Database;
class TableReader;
class TableWriter;
struct TableDefinition;
}  // namespace jet

// Bringing a list of clients from a spreadsheet or an address book into the client table:
// which columns hold what, what becomes of each row, and the one commit that writes the new
// clients. The list is read as a stream, twice: once to show what would happen, and once
// more inside the commit, where the addresses already present are read under the commit lock.

// The list's columns (0-based) that hold a client's name and address; -1 where none. Per
// row, the full name comes from the full-name column; when that is empty, from first,
// middle and last name joined; when those are empty too, from the organisation.
struct ImportMapping {
    int fullName = -1;
    int firstName = -1;
    int middleName = -1;
    int lastName = -1;
    int organisation = -1;
    int email = -1;

    bool hasName() const {
        return fullName >= 0 || firstName >= 0 || middleName >= 0 || lastName >= 0 ||
               organisation >= 0;
    }
    bool complete() const { return hasName() && email >= 0; }
};

// The mapping that the header's captions suggest. Captions are compared in any case, without
// accents, blanks and punctuation, against the columns that Google Contacts, Outlook,
// Thunderbird, Apple Contacts and LibreOffice write and the usual English, German, French,
// Spanish, Italian, Dutch and Portuguese words. Of several address columns the primary one
// wins ("E-mail 1 - Value" over "E-mail 2 - Value"); otherwise the first caption that fits.
ImportMapping guessImportMapping(const QStringList& header);

enum class ImportOutcome { New, AlreadyPresent, Refused };

// What becomes of one row of the list.
struct ImportRow {
    std::uint64_t line = 0;  // the line of the list the row starts on, the header's being 1
    QString fullName;
    QString email;
    ImportOutcome outcome = ImportOutcome::New;
    QString reason;  // why it is not taken; for a new client, anything worth knowing
};

// Case-folded addresses, each with the line of the list it was first seen on (0: already in
// the table). Held as blocks of text and two tables of numbers, so that a million addresses
// take about 40 MB and growing never copies the text.
class AddressIndex {
public:
    // The line `address` was first seen on, when it was; otherwise records it on `line`.
    std::optional<std::uint64_t> findOrAdd(const QString& address, std::uint64_t line);
    // The line `address` was first seen on; nullopt when it was not.
    std::optional<std::uint64_t> find(const QString& address) const;
    std::size_t size() const { return entries_.size(); }
    void clear();

private:
    struct Entry {
        std::uint32_t offset;  // where the text starts (after its length): block * kBlockSize +
                               // position
        std::uint32_t line;
    };
    static constexpr std::size_t kBlockSize = 1u << 20;
    std::string_view text(const Entry& entry) const;
    std::uint32_t store(std::string_view key);
    // The slot that holds `key`, or the free slot where it belongs.
    std::size_t slotOf(std::string_view key) const;
    void grow();

    std::vector<std::string> blocks_;   // each reserved once at kBlockSize, never moved
    std::deque<Entry> entries_;         // grows in small pieces, never copied as a whole
    std::vector<std::uint32_t> slots_;  // open addressing: entry index + 1, 0 when free
};

// The addresses in `table`'s Email column.
AddressIndex existingAddresses(jet::Database& database, const jet::TableDefinition& table);
AddressIndex existingAddresses(jet::TableReader& reader, const jet::TableDefinition& table);

// How the list is read and judged.
struct ImportSettings {
    CsvEncoding encoding = CsvEncoding::Utf8;
    char delimiter = ',';
    ImportMapping mapping;
    int maxLength = 255;       // what the text columns hold
    bool takeDamaged = false;  // take rows whose name or address holds a replacement mark
};

// A list file as first looked at: its encoding (by all its bytes), its delimiter and header
// (by its first record), and its size.
struct ClientList {
    QString path;
    CsvEncoding encoding = CsvEncoding::Utf8;
    char delimiter = ',';
    QStringList header;
    std::uint64_t size = 0;
};

// Throws std::runtime_error when the file cannot be read. Whatever is given is not detected.
ClientList inspectClientList(const QString& path, std::optional<CsvEncoding> encoding = {},
                             std::optional<char> delimiter = {});

// What reading the list gave: every row is counted once, so the counts add up to the rows.
struct ImportPlan {
    static constexpr std::size_t kFirstRows = 20;

    std::vector<ImportRow> firstRows;  // the list's first rows, whatever their outcome
    std::vector<ImportRow> notTaken;   // every row that is not taken, in the list's order
    std::vector<ImportRow> noted;      // new clients with a note (several addresses)
    int newCount = 0;
    int presentCount = 0;
    int refusedCount = 0;
    int emptyCount = 0;    // rows with no text at all, skipped
    int damagedCount = 0;  // rows whose name or address holds bytes not in the encoding
    bool cancelled = false;

    int rowCount() const { return newCount + presentCount + refusedCount + emptyCount; }
};

// Called now and then with the bytes read so far; returning false stops the reading.
using ImportProgress = std::function<bool(std::uint64_t bytesRead)>;

// planImport in steps of a few thousand rows, for a window that stays alive while it reads:
// each step returns to the caller, which may stop at any step.
class ImportPlanner {
public:
    ImportPlanner(const ClientList& list, const ImportSettings& settings,
                  const AddressIndex& present, std::function<void(const ImportRow&)> takeNew = {});
    ~ImportPlanner();

    // Judges up to `rows` more rows; false once the list is read to its end.
    bool step(int rows);
    std::uint64_t bytesRead() const;
    // The plan so far; the whole plan once step() returned false.
    ImportPlan& plan();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads the list at `list.path` after its header and judges every row: the client checks,
// the column's length, a line break or control character, a row that could not be read, and
// an address in `present` or earlier in the list (any case), which is skipped. Each new
// client goes to `takeNew` when given.
ImportPlan planImport(const ClientList& list, const ImportSettings& settings,
                      const AddressIndex& present,
                      const std::function<void(const ImportRow&)>& takeNew = {},
                      const ImportProgress& progress = {});

// The text columns' length in `table`: the smaller of FullName's and Email's.
int importMaxLength(const jet::TableDefinition& table);

// Reads the list again and writes its new clients into `table` in one commit: the addresses
// present are read under the same commit lock, so that two imports at once, or an import
// beside someone adding clients, never store an address twice. All of them or, when the
// engine refuses any, none. Returns the plan as it was carried out.
ImportPlan commitImport(jet::TableWriter& writer, const std::string& table, const ClientList& list,
                        const ImportSettings& settings);

// The rows that were not taken, as CSV for spreadsheets: a header, then line, full name,
// address, outcome and reason of each.
std::string importReportCsv(const ImportPlan& plan);

// "already present", "refused" or "new", as the report and the tool write it.
QString importOutcomeText(ImportOutcome outcome);
// The same in the reader's language.
QString shownImportOutcome(ImportOutcome outcome);
// A reason as the import wrote it, in the reader's language (as written when it
// is none of the import's own words).
QString shownImportText(const QString& kept);
