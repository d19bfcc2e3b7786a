#include "mail/RecipientListModel.h"

#include <algorithm>

namespace mail {

RecipientListModel::RecipientListModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecipientListModel::setRows(QVector<RecipientRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void RecipientListModel::setTicked(int row, bool ticked) {
    if (row < 0 || row >= rows_.size() || rows_[row].ticked == ticked) return;
    rows_[row].ticked = ticked;
    const QModelIndex cell = index(row, EmailColumn);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void RecipientListModel::setAllTicked(bool ticked) {
    for (RecipientRow& row : rows_) row.ticked = ticked;
    announceTicks(0, int(rows_.size()) - 1);
}

void RecipientListModel::setRowsTicked(const QVector<int>& rows, bool ticked) {
    int first = int(rows_.size());
    int last = -1;
    for (const int row : rows) {
        if (row < 0 || row >= rows_.size() || rows_[row].ticked == ticked) continue;
        rows_[row].ticked = ticked;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    announceTicks(first, last);
}

// One notice for the tick column of rows first..last; none when first > last.
void RecipientListModel::announceTicks(int first, int last) {
    if (first <= last)
        emit dataChanged(index(first, EmailColumn), index(last, EmailColumn), {Qt::CheckStateRole});
}

void RecipientListModel::invertTicks() {
    for (RecipientRow& row : rows_) row.ticked = !row.ticked;
    announceTicks(0, int(rows_.size()) - 1);
}

int RecipientListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int RecipientListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecipientListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const RecipientRow& row = rows_[index.row()];
    if (role == Qt::CheckStateRole && index.column() == EmailColumn)
        return row.ticked ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case EmailColumn: return row.email;
    case NameColumn: return row.fullName;
    case KeyColumn: return QString::number(row.id);
    default: return {};
    }
}

bool RecipientListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != EmailColumn || !index.isValid())
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags RecipientListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == EmailColumn) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant RecipientListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case EmailColumn: return QStringLiteral("Visitor Email Address");
    case NameColumn: return QStringLiteral("Visitor Name");
    case KeyColumn: return QStringLiteral("Key");
    default: return {};
    }
}

}  // namespace mail
