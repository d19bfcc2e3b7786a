#pragma once

#include "mail/RecipientSelection.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

namespace mail {

// One row of the recipient list: a client as the list shows it, with its tick.
struct RecipientRow {
    QString email;     // "Visitor Email Address", the row's caption
    QString fullName;  // "Visitor Name"
    qint32 id = 0;     // "Key", the only link back to the client's record
    bool ticked = true;
};

// The recipient list: columns "Visitor Email Address" (with the row's check box),
// "Visitor Name" and "Key". Rows are set as a whole when the window fills the list and are
// never added, removed or reordered after that; only their ticks change. Kept as one flat
// vector so that a list of a hundred thousand clients fills and ticks at once.
class RecipientListModel : public QAbstractTableModel, public RecipientTicks {
    Q_OBJECT
public:
    enum Column { EmailColumn = 0, NameColumn = 1, KeyColumn = 2, ColumnCount = 3 };

    explicit RecipientListModel(QObject* parent = nullptr);

    void setRows(QVector<RecipientRow> rows);
    const QVector<RecipientRow>& rows() const { return rows_; }
    void setTicked(int row, bool ticked);
    void setAllTicked(bool ticked);
    // Ticks or unticks the given rows with one change notice for them all.
    void setRowsTicked(const QVector<int>& rows, bool ticked);
    void invertTicks();

    // RecipientTicks
    int RowCount() const override { return int(rows_.size()); }
    bool IsTicked(int row) const override { return rows_[row].ticked; }
    qint32 KeyOf(int row) const override { return rows_[row].id; }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void announceTicks(int first, int last);
    QVector<RecipientRow> rows_;
};

}  // namespace mail
