#include "common/ClientImport.h"

#include "common/ClientChecks.h"
#include "common/CsvText.h"
#include "platform/db/FieldValue.h"
#include "platform/jet/Database.h"
#include "platform/jet/TableWriter.h"

#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace {

const char* const kFullName = "FullName";
const char* const kEmail = "Email";

// "E-mail Address" and "email_address" alike become "emailaddress".
QString captionKey(const QString& caption) {
    QString key;
    for (const QChar c : caption.trimmed())
        if (c != u' ' && c != u'-' && c != u'_' && c != u'.') key += c.toCaseFolded();
    return key;
}

void takeFirst(int& column, int candidate) {
    if (column < 0) column = candidate;
}

QString field(const QStringList& record, int column) {
    return column >= 0 && column < record.size() ? record[column] : QString();
}

QString joinedName(const QString& first, const QString& last) {
    if (first.isEmpty() || last.isEmpty()) return first + last;
    return first + u' ' + last;
}

QString fullNameOf(const QStringList& record, const ImportMapping& mapping) {
    if (mapping.fullName >= 0) return field(record, mapping.fullName);
    return joinedName(field(record, mapping.firstName), field(record, mapping.lastName));
}

bool isBlank(const QStringList& record) {
    return std::all_of(record.begin(), record.end(), [](const QString& f) { return f.isEmpty(); });
}

bool hasLineBreak(const QString& text) { return text.contains(u'\n') || text.contains(u'\r'); }

// Why the list's row cannot become a client; empty when it can.
QString refusalOf(const ImportRow& row, int maxLength) {
    if (const auto refusal = checkClient(row.fullName, row.email)) return refusal->message;
    const struct {
        const QString& text;
        const char* caption;
    } fields[] = {{row.fullName, "Full Name"}, {row.email, "Email"}};
    for (const auto& f : fields) {
        if (f.text.size() > maxLength)
            return QStringLiteral("%1 is longer than %2 characters").arg(f.caption).arg(maxLength);
        if (hasLineBreak(f.text)) return QStringLiteral("%1 holds a line break").arg(f.caption);
    }
    return {};
}

int requiredColumn(const jet::TableDefinition& table, const char* name) {
    const int index = table.columnIndex(name);
    if (index < 0) throw std::runtime_error("table " + table.name + " has no column " + name);
    return index;
}

}  // namespace

ImportMapping guessImportMapping(const QStringList& header) {
    static const QHash<QString, int ImportMapping::*> kCaptions = {
        {"name", &ImportMapping::fullName},       {"fullname", &ImportMapping::fullName},
        {"clientname", &ImportMapping::fullName}, {"firstname", &ImportMapping::firstName},
        {"givenname", &ImportMapping::firstName}, {"lastname", &ImportMapping::lastName},
        {"surname", &ImportMapping::lastName},    {"familyname", &ImportMapping::lastName},
        {"email", &ImportMapping::email},         {"emailaddress", &ImportMapping::email},
        {"mail", &ImportMapping::email},
    };
    ImportMapping mapping;
    for (int column = 0; column < header.size(); ++column) {
        const auto found = kCaptions.constFind(captionKey(header[column]));
        if (found != kCaptions.constEnd()) takeFirst(mapping.*(found.value()), column);
    }
    return mapping;
}

QSet<QString> existingAddresses(jet::Database& database, const jet::TableDefinition& table) {
    const auto email = static_cast<std::size_t>(requiredColumn(table, kEmail));
    QSet<QString> addresses;
    database.scan(table, [&](const jet::RowId&, const std::vector<jet::Value>& values) {
        if (values[email].isText())
            addresses.insert(QString::fromStdString(values[email].asText()).toCaseFolded());
        return true;
    });
    return addresses;
}

ImportPlan planImport(const std::vector<QStringList>& records, const ImportMapping& mapping,
                      const QSet<QString>& existing, int maxLength) {
    ImportPlan plan;
    plan.rows.reserve(records.size());
    QHash<QString, int> firstRowOfAddress;  // addresses taken from the list so far
    firstRowOfAddress.reserve(static_cast<qsizetype>(records.size()));
    for (std::size_t i = 1; i < records.size(); ++i) {
        const QStringList& record = records[i];
        if (isBlank(record)) continue;
        ImportRow row;
        row.row = static_cast<int>(i) + 1;
        row.fullName = fullNameOf(record, mapping);
        row.email = field(record, mapping.email);
        row.reason = refusalOf(row, maxLength);
        const QString key = row.email.toCaseFolded();
        if (!row.reason.isEmpty()) {
            row.outcome = ImportOutcome::Refused;
            ++plan.refusedCount;
        } else if (existing.contains(key)) {
            row.outcome = ImportOutcome::AlreadyPresent;
            row.reason = QStringLiteral("the address is already in the client list");
            ++plan.presentCount;
        } else if (const auto earlier = firstRowOfAddress.constFind(key);
                   earlier != firstRowOfAddress.constEnd()) {
            row.outcome = ImportOutcome::AlreadyPresent;
            row.reason = QStringLiteral("the same address as row %1").arg(earlier.value());
            ++plan.presentCount;
        } else {
            firstRowOfAddress.insert(key, row.row);
            ++plan.newCount;
        }
        plan.rows.push_back(std::move(row));
    }
    return plan;
}

int importMaxLength(const jet::TableDefinition& table) {
    const auto& name = table.columns[static_cast<std::size_t>(requiredColumn(table, kFullName))];
    const auto& email = table.columns[static_cast<std::size_t>(requiredColumn(table, kEmail))];
    return std::min(db::maxTextLength(name), db::maxTextLength(email));
}

int commitImport(jet::TableWriter& writer, const jet::TableDefinition& table,
                 const ImportPlan& plan) {
    const auto name = static_cast<std::size_t>(requiredColumn(table, kFullName));
    const auto email = static_cast<std::size_t>(requiredColumn(table, kEmail));
    std::vector<jet::RowValues> rows;
    rows.reserve(static_cast<std::size_t>(plan.newCount));
    for (const ImportRow& row : plan.rows) {
        if (row.outcome != ImportOutcome::New) continue;
        jet::RowValues values(table.columns.size());
        values[name] = jet::Value(row.fullName.toStdString());
        values[email] = jet::Value(row.email.toStdString());
        rows.push_back(std::move(values));
    }
    if (!rows.empty()) writer.appendMany(table.name, rows);
    return static_cast<int>(rows.size());
}

QString importOutcomeText(ImportOutcome outcome) {
    switch (outcome) {
    case ImportOutcome::New: return QStringLiteral("new");
    case ImportOutcome::AlreadyPresent: return QStringLiteral("already present");
    case ImportOutcome::Refused: return QStringLiteral("refused");
    }
    return {};
}

std::string importReportCsv(const ImportPlan& plan) {
    std::string out(kUtf8ByteOrderMark);
    appendCsvRecord(out, QStringList{"Row", "Full Name", "Email", "Outcome", "Reason"});
    for (const ImportRow& row : plan.rows)
        if (row.outcome != ImportOutcome::New)
            appendCsvRecord(out, QStringList{QString::number(row.row), row.fullName, row.email,
                                             importOutcomeText(row.outcome), row.reason});
    return out;
}
