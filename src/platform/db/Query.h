#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace jet {
class Value;
}

namespace db {

class Connection;
struct ResultField;

enum class QueryState { Closed, Browsing, Editing, Inserting };

// A window's view of one table through a Connection: a fixed statement, a static snapshot
// of its result taken when it opens, a current record and a state.
//
// Invariants:
//  - the statement changes only while the query is closed;
//  - while open, 1 <= recordNumber() <= recordCount(), or recordNumber() == 0 and eof()
//    when the snapshot is empty;
//  - at most one record is pending (Editing or Inserting); moving to another record or
//    appending first settles it: posted when anything changed, else cancelled;
//  - changes made through the query are written to the table and kept in the snapshot;
//    changes made by others show only after the query is opened again.
//
// Positioning: open() and first() set bof(), last() sets eof(); next() on the last record
// sets eof() and stays on it, prior() on the first sets bof(). An empty snapshot is at both.
// A new record (append, insert) stands in the snapshot while it is pending: recordCount()
// counts it and recordNumber() is its position; cancel() takes it out again.
// remove() while editing deletes the row as it was read and drops the pending change.
//
// Errors are thrown as DbError; an exception thrown by a handler passes through unchanged
// (a before-post handler refuses a post by throwing the silent abort). Counting, moving,
// reading values and editing on a closed query throw DbError "Cannot perform this operation
// on a closed dataset"; fieldNames() is then empty and hasField() false. A post or delete the
// database refuses (the row changed or removed by another process since the snapshot, a read-only
// file, text longer than its column) throws DbError and leaves the record pending, for the caller
// to correct or cancel.
class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(Connection* connection = nullptr, QObject* parent = nullptr);
    ~Query() override;

    void setConnection(Connection* connection);  // only while closed
    Connection* connection() const;

    // Statement lines, joined with a line break when the query opens.
    QStringList sql() const;
    void clearSql();                       // throws DbError while open
    void addSqlLine(const QString& line);  // throws DbError while open

    void open();   // runs the statement, stands on the first record, runs afterOpen
    void close();  // drops the snapshot and any pending change; no handler runs
    bool isOpen() const;
    QueryState state() const;

    int recordCount() const;
    int recordNumber() const;  // 1-based; 0 when the snapshot is empty
    bool eof() const;          // past the last record, or empty
    bool bof() const;
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int recordNumber);  // 1-based

    // Columns of the result, in statement order, as the table spells them.
    QStringList fieldNames() const;
    bool hasField(const QString& name) const;  // case-insensitive

    // Values of the current record (the pending one while editing or inserting).
    // Names are case-insensitive; an unknown name throws DbError.
    // Nulls read as empty text and as 0.
    QVariant value(const QString& field) const;  // invalid QVariant for null
    QString asString(const QString& field) const;
    qint64 asInteger(const QString& field) const;
    bool isNull(const QString& field) const;
    // The text of `field` in any record without moving to it, for views that show many
    // records at once (1-based; the current record reads as value() does, pending values
    // included). Throws DbError when the number is out of range.
    QString asStringAt(int recordNumber, const QString& field) const;
    // Largest number of characters a text field holds (255 for the system's tables); 0 for
    // fields that are not text.
    int maxLength(const QString& field) const;

    // Editing. setValue() puts a browsing query into Editing (an empty snapshot with no
    // pending record throws). An invalid QVariant stores null.
    void edit();
    void setValue(const QString& field, const QVariant& value);
    bool modified() const;  // the pending record differs from what was read
    void append();          // settle, then a new empty record after the last one
    void insert();          // settle, then a new empty record before the current one
    void post();            // beforePost, write, Browsing, afterPost; nothing when not pending
    void cancel();          // drop the pending change; a new record leaves the snapshot
    void remove();          // delete the current record (see the class comment); afterDelete

    // Handlers, as the windows set them.
    std::function<void(Query&)> afterOpen;
    std::function<void(Query&)> beforePost;
    std::function<void(Query&)> afterPost;
    std::function<void(Query&)> afterDelete;

signals:
    // For views over the query (grids, bound edits).
    void opened();
    void closed();
    void stateChanged(db::QueryState state);
    void currentChanged(int recordNumber);
    void recordChanged(int recordNumber);  // values of that record changed
    void recordInserted(int recordNumber);
    void recordRemoved(int recordNumber);

private:
    void requireOpen() const;  // throws DbError on a closed query
    void settle();             // post a changed pending record, cancel an unchanged one
    void moveCurrent(int position);
    const ResultField* findField(const QString& name) const;
    const ResultField& field(const QString& name) const;  // throws DbError when unknown
    const jet::Value& currentValue(const ResultField& field) const;
    void startNewRecord(int position);
    void checkTextLengths() const;
    void writePending();
    void dropRow(int position);

    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace db
