#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

namespace db {
class Query;
}

// One column of a data grid: the field it shows, its title and its width in pixels.
struct DbGridColumn {
    QString field;
    QString title;
    int width = 64;
};

// The records of a query as a table, for a data grid: one row per record of the snapshot
// (a pending new record included), one column per listed field, read straight from the
// query so that a snapshot of any size costs nothing to show. The rows follow the query's
// own changes (open, close, inserted and removed records, edited values).
//
// Only the query's current record takes edits: a value written into another row is
// refused, since the grid moves the query before its cursor. Writing a value that differs
// from the current one puts the query into editing with it as the pending change; an
// empty text stores null, as the data-aware edits do.
//
// The vertical header is the record indicator of the current row: "▶" while browsing,
// "I" while the record is being edited and "*" while it is new.
class DbGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DbGridModel(db::Query* query, QList<DbGridColumn> columns, QObject* parent = nullptr);

    db::Query* query() const;
    const QList<DbGridColumn>& gridColumns() const { return columns_; }
    // The column showing `field` (case-insensitive), or -1.
    int columnOf(const QString& field) const;
    // The largest text length of a column's field; 255 while it is not known.
    int maxLength(int column) const;
    // True while the views are being told of inserted, removed or reset rows: the query
    // has already changed and the views' own cursor adjustments must not move it.
    bool rowsChanging() const { return rowsChanging_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void resetRows();
    void recordInserted(int recordNumber);
    void recordRemoved(int recordNumber);
    void recordChanged(int recordNumber);
    void moveIndicator();
    int currentRow() const;  // the query's current record as a row, -1 when none

    QPointer<db::Query> query_;
    QList<DbGridColumn> columns_;
    // The number of rows the views know of; changes only inside begin/end notifications,
    // so that views always see a count that agrees with what they were told.
    int rows_ = 0;
    int indicatorRow_ = -1;
    bool rowsChanging_ = false;
};
