#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTexts.h"
#include "platform/db/FieldValue.h"
#include "platform/db/SelectResult.h"
#include "platform/jet/Database.h"
#include "platform/jet/TableWriter.h"

#include <optional>

namespace db {

namespace {

const char* const kClosedMessage = kClosedDataset;
const char* const kEmptyMessage = kEmptyDataset;

}  // namespace

// While open, `result` holds the snapshot and `current` the 0-based position of the
// current record (-1 only when the snapshot is empty). While a record is pending,
// `buffer` holds its whole table row; a new record also stands in the snapshot (as a row
// not yet stored) at `current`.
struct Query::Impl {
    Connection* connection = nullptr;
    QStringList sql;
    QueryState state = QueryState::Closed;
    std::optional<SelectResult> result;
    int current = -1;
    // The flags are kept apart from the position: after next() on the last record `current` still
    // names that record while atEnd is true. With a single record both flags can be true at once.
    bool atEnd = true;
    bool atStart = true;
    std::vector<jet::Value> buffer;

    bool pending() const { return state == QueryState::Editing || state == QueryState::Inserting; }
    int count() const { return result ? result->rows.size() : 0; }
    // tableColumn counts the table's columns, not the selected fields. The same index reads
    // `buffer` and the snapshot rows, which also hold whole table rows.
    const jet::Column& column(const ResultField& field) const {
        return result->table.columns[static_cast<std::size_t>(field.tableColumn)];
    }
};

Query::Query(Connection* connection, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>()) {
    d->connection = connection;
}

Query::~Query() = default;

void Query::setConnection(Connection* connection) {
    if (isOpen()) throw DbError("The connection of an open query cannot be changed");
    d->connection = connection;
}

Connection* Query::connection() const { return d->connection; }

QStringList Query::sql() const { return d->sql; }

void Query::clearSql() {
    if (isOpen()) throw DbError("The statement of an open query cannot be changed");
    d->sql.clear();
}

void Query::addSqlLine(const QString& line) {
    if (isOpen()) throw DbError("The statement of an open query cannot be changed");
    d->sql.append(line);
}

void Query::open() {
    if (isOpen()) return;
    if (!d->connection || !d->connection->connected())
        throw DbError("The query has no open connection");
    // The result goes into a local first: if runSelect() throws, no member has changed and the
    // query is still closed.
    SelectResult result = runSelect(d->connection->database(), d->sql.join(QLatin1Char('\n')));
    d->result = std::move(result);
    // The state must change before the signals below, because recordNumber() throws while it is
    // Closed.
    d->state = QueryState::Browsing;
    d->current = d->count() > 0 ? 0 : -1;
    d->atStart = true;
    d->atEnd = d->count() == 0;
    emit opened();
    emit stateChanged(d->state);
    emit currentChanged(recordNumber());
    if (afterOpen) afterOpen(*this);
}

void Query::close() {
    if (!isOpen()) return;
    // A pending change is discarded without settle(), so beforePost does not run and nothing is
    // written.
    d->result.reset();
    d->buffer.clear();
    d->current = -1;
    d->atStart = d->atEnd = true;
    d->state = QueryState::Closed;
    emit closed();
    emit stateChanged(d->state);
}

bool Query::isOpen() const { return d->state != QueryState::Closed; }

QueryState Query::state() const { return d->state; }

void Query::requireOpen() const {
    if (!isOpen()) throw DbError(kClosedMessage);
}

int Query::recordCount() const {
    requireOpen();
    return d->count();
}

int Query::recordNumber() const {
    requireOpen();
    return d->current + 1;
}

bool Query::eof() const {
    requireOpen();
    return d->count() == 0 || d->atEnd;
}

bool Query::bof() const {
    requireOpen();
    return d->count() == 0 || d->atStart;
}

// Moving: settle the pending record first; a refused post stops the move.
void Query::first() {
    requireOpen();
    settle();
    moveCurrent(d->count() > 0 ? 0 : -1);
    d->atStart = true;
    d->atEnd = d->count() == 0;
}

void Query::next() {
    requireOpen();
    settle();
    // With three records, the second next() after open() reaches index 2. The third finds 3 < 3
    // false, stays at 2 and sets atEnd, so a loop that runs until eof() handles the last record
    // too.
    if (d->current + 1 < d->count()) {
        moveCurrent(d->current + 1);
        d->atStart = false;
    } else {
        d->atEnd = true;
    }
}

void Query::prior() {
    requireOpen();
    settle();
    if (d->current > 0) {
        moveCurrent(d->current - 1);
        d->atEnd = false;
    } else {
        d->atStart = true;
    }
}

void Query::last() {
    requireOpen();
    settle();
    // On an empty snapshot this passes -1, which `current` already holds, so no signal is sent.
    moveCurrent(d->count() - 1);
    d->atEnd = true;
    d->atStart = d->count() == 0;
}

void Query::moveTo(int recordNumber) {
    requireOpen();
    if (recordNumber < 1 || recordNumber > d->count()) {
        throw DbError(
            QString::fromLatin1(kNoSuchRecord).arg(recordNumber).arg(d->count()).toStdString());
    }
    int target = recordNumber - 1;
    if (target == d->current) return;
    // Settling drops an unchanged new record; the records after it move up by one.
    const bool dropsNewRecord = d->state == QueryState::Inserting && !modified();
    const int newRecordAt = d->current;
    settle();
    if (dropsNewRecord && target > newRecordAt) --target;
    moveCurrent(target);
    d->atStart = d->atEnd = false;
}

void Query::moveCurrent(int position) {
    // The signal is sent only when the index changes. startNewRecord() and dropRow() therefore
    // emit it themselves, since there a different record can take the same index.
    if (position == d->current) return;
    d->current = position;
    emit currentChanged(recordNumber());
}

QStringList Query::fieldNames() const {
    QStringList names;
    if (d->result) {
        for (const ResultField& field : d->result->fields) names.append(field.name);
    }
    return names;
}

bool Query::hasField(const QString& name) const { return findField(name) != nullptr; }

// The pointer leads into the open result and is valid until close() drops it. It is null both for
// a closed query and for an unknown name, which lets hasField() answer without throwing.
const ResultField* Query::findField(const QString& name) const {
    if (!d->result) return nullptr;
    for (const ResultField& field : d->result->fields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0) return &field;
    }
    return nullptr;
}

const ResultField& Query::field(const QString& name) const {
    requireOpen();
    const ResultField* found = findField(name);
    if (!found) throw DbError(QStringLiteral("Field '%1' not found").arg(name).toStdString());
    return *found;
}

// The reference leads into the buffer, the snapshot or a shared null value, so it must not be kept
// across an edit, a post or a removal. The callers here use it up at once.
const jet::Value& Query::currentValue(const ResultField& field) const {
    static const jet::Value kNull;
    if (d->pending()) return d->buffer[static_cast<std::size_t>(field.tableColumn)];
    if (d->current < 0) return kNull;
    return d->result->rows.row(d->current)[field.tableColumn];
}

QVariant Query::value(const QString& name) const {
    const ResultField& found = field(name);
    return toVariant(currentValue(found), d->column(found));
}

QString Query::asString(const QString& name) const {
    const ResultField& found = field(name);
    return toText(currentValue(found), d->column(found));
}

QString Query::asStringAt(int recordNumber, const QString& name) const {
    const ResultField& found = field(name);
    if (recordNumber < 1 || recordNumber > d->count()) {
        throw DbError(
            QString::fromLatin1(kNoSuchRecord).arg(recordNumber).arg(d->count()).toStdString());
    }
    const int position = recordNumber - 1;
    if (position == d->current) return toText(currentValue(found), d->column(found));
    return toText(d->result->rows.row(position)[found.tableColumn], d->column(found));
}

qint64 Query::asInteger(const QString& name) const {
    const ResultField& found = field(name);
    return toInteger(currentValue(found), d->column(found));
}

bool Query::isNull(const QString& name) const { return currentValue(field(name)).isNull(); }

int Query::maxLength(const QString& name) const { return maxTextLength(d->column(field(name))); }

void Query::edit() {
    requireOpen();
    // Returning here lets setValue() call edit() for one field after another without overwriting
    // earlier changes in the buffer.
    if (d->pending()) return;
    if (d->current < 0) throw DbError(kEmptyMessage);
    const jet::Value* row = d->result->rows.row(d->current);
    // The copy takes all table columns, not just the selected ones, because the writer is given a
    // whole row.
    d->buffer.assign(row, row + d->result->rows.columnCount());
    d->state = QueryState::Editing;
    emit stateChanged(d->state);
}

void Query::setValue(const QString& name, const QVariant& value) {
    const ResultField& found = field(name);
    const jet::Column& column = d->column(found);
    if (column.isAutoNumber()) {
        throw DbError(
            QStringLiteral("Field '%1' cannot be modified").arg(found.name).toStdString());
    }
    // Converting comes before edit(): if it throws, a browsing query stays in Browsing instead of
    // being left with an edit that changed nothing.
    jet::Value converted = fromVariant(value, column);
    edit();
    d->buffer[static_cast<std::size_t>(found.tableColumn)] = std::move(converted);
    emit recordChanged(recordNumber());
}

bool Query::modified() const {
    if (!d->pending()) return false;
    // The test compares values and does not track calls: a field changed from A to B and back to A
    // counts as unmodified, so settle() cancels instead of writing. A new record is compared with
    // the row that insertNew() made.
    const jet::Value* row = d->result->rows.row(d->current);
    for (std::size_t i = 0; i < d->buffer.size(); ++i) {
        if (!(d->buffer[i] == row[i])) return true;
    }
    return false;
}

void Query::settle() {
    if (!d->pending()) return;
    if (modified())
        post();
    else
        cancel();
}

void Query::append() {
    requireOpen();
    // This must come before count() is read. With three stored records and an unchanged new one,
    // the count falls from 4 to 3, and the next new record belongs at index 3.
    settle();
    startNewRecord(d->count());
}

void Query::insert() {
    requireOpen();
    settle();
    startNewRecord(d->current < 0 ? 0 : d->current);
}

void Query::startNewRecord(int position) {
    d->result->rows.insertNew(position);
    // The row can be fetched only once insertNew() has made it. The copy makes an untouched new
    // record compare equal in modified().
    const jet::Value* row = d->result->rows.row(position);
    d->buffer.assign(row, row + d->result->rows.columnCount());
    d->current = position;
    d->atStart = d->atEnd = false;
    d->state = QueryState::Inserting;
    emit recordInserted(position + 1);
    emit stateChanged(d->state);
    emit currentChanged(position + 1);
}

void Query::checkTextLengths() const {
    const jet::TableDefinition& table = d->result->table;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const int limit = maxTextLength(table.columns[i]);
        if (limit == 0 || !d->buffer[i].isText()) continue;
        const qsizetype length = QString::fromUtf8(d->buffer[i].asText()).size();
        if (length > limit) {
            throw DbError(QString::fromLatin1(kTextTooLong)
                              .arg(QString::fromStdString(table.columns[i].name))
                              .arg(length)
                              .arg(limit)
                              .toStdString());
        }
    }
}

void Query::writePending() {
    RowStore& rows = d->result->rows;
    const std::string& table = d->result->table.name;
    try {
        jet::TableWriter& writer = d->connection->writer();
        if (d->state == QueryState::Inserting) {
            const jet::InsertedRow inserted = writer.insert(table, d->buffer);
            rows.store(d->current, inserted.id, inserted.values);
        } else {
            const jet::Value* seen = rows.row(d->current);
            const jet::RowValues seenValues(seen, seen + rows.columnCount());
            const jet::RowId id =
                writer.update(table, rows.rowId(d->current), seenValues, d->buffer);
            rows.store(d->current, id, d->buffer);
        }
    } catch (const jet::Error& e) {
        throw DbError(
            QString::fromLatin1(kNotSaved).arg(QString::fromUtf8(e.what())).toStdString());
    }
}

void Query::post() {
    requireOpen();
    if (!d->pending()) return;
    // The handler runs before the length check, so values it sets are checked and written too. If
    // it throws, the record stays pending.
    if (beforePost) beforePost(*this);
    if (!d->pending()) return;  // the handler settled the record itself
    checkTextLengths();
    writePending();
    // This point is reached only after a successful write; clearing the buffer earlier would lose
    // the entered values when the write is refused.
    d->buffer.clear();
    d->state = QueryState::Browsing;
    emit recordChanged(recordNumber());
    emit stateChanged(d->state);
    if (afterPost) afterPost(*this);
}

void Query::cancel() {
    requireOpen();
    if (!d->pending()) return;
    const bool wasNew = d->state == QueryState::Inserting;
    d->buffer.clear();
    // The state must be Browsing before any signal goes out: a view that reads the record again
    // then gets the snapshot row, not the buffer just emptied.
    d->state = QueryState::Browsing;
    if (wasNew)
        dropRow(d->current);
    else
        emit recordChanged(recordNumber());
    emit stateChanged(d->state);
}

// Takes the row at `position` out of the snapshot; the record after it becomes current,
// or the new last one when it was the last.
void Query::dropRow(int position) {
    d->result->rows.remove(position);
    emit recordRemoved(position + 1);
    // Removing the last of three records gives min(2, 1) = 1, the new last one. Removing the only
    // record gives min(0, -1) = -1, the empty position.
    d->current = std::min(position, d->count() - 1);
    if (d->count() == 0) d->atStart = d->atEnd = true;
    emit currentChanged(recordNumber());
}

void Query::remove() {
    requireOpen();
    if (d->state == QueryState::Inserting) {
        cancel();
        return;
    }
    if (d->count() == 0) throw DbError(kEmptyMessage);
    RowStore& rows = d->result->rows;
    const jet::Value* seen = rows.row(d->current);
    try {
        d->connection->writer().remove(d->result->table.name, rows.rowId(d->current),
                                       jet::RowValues(seen, seen + rows.columnCount()));
    } catch (const jet::Error& e) {
        throw DbError(
            QString::fromLatin1(kNotDeleted).arg(QString::fromUtf8(e.what())).toStdString());
    }
    const bool wasEditing = d->state == QueryState::Editing;
    d->buffer.clear();
    d->state = QueryState::Browsing;
    dropRow(d->current);
    if (wasEditing) emit stateChanged(d->state);
    if (afterDelete) afterDelete(*this);
}

}  // namespace db
