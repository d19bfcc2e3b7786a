#include "platform/dbui/DbGridModel.h"

#include "platform/db/Query.h"
#include "platform/ui/Application.h"

#include <utility>

namespace {

constexpr int kDefaultTextLength = 255;

}  // namespace

DbGridModel::DbGridModel(db::Query* query, QList<DbGridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), query_(query), columns_(std::move(columns)) {
    connect(query, &db::Query::opened, this, &DbGridModel::resetRows);
    connect(query, &db::Query::closed, this, &DbGridModel::resetRows);
    connect(query, &db::Query::recordInserted, this, &DbGridModel::recordInserted);
    connect(query, &db::Query::recordRemoved, this, &DbGridModel::recordRemoved);
    connect(query, &db::Query::recordChanged, this, &DbGridModel::recordChanged);
    connect(query, &db::Query::stateChanged, this, &DbGridModel::moveIndicator);
    connect(query, &db::Query::currentChanged, this, &DbGridModel::moveIndicator);
    rows_ = query->isOpen() ? query->recordCount() : 0;
    indicatorRow_ = currentRow();
}

db::Query* DbGridModel::query() const { return query_; }

int DbGridModel::columnOf(const QString& field) const {
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

int DbGridModel::maxLength(int column) const {
    if (!query_ || !query_->isOpen() || column < 0 || column >= columns_.size())
        return kDefaultTextLength;
    const int length = query_->maxLength(columns_[column].field);
    return length > 0 ? length : kDefaultTextLength;
}

int DbGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DbGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

int DbGridModel::currentRow() const {
    if (!query_ || !query_->isOpen()) return -1;
    return query_->recordNumber() - 1;
}

QVariant DbGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    if (!index.isValid() || !query_ || !query_->isOpen() || index.row() >= query_->recordCount())
        return {};
    return query_->asStringAt(index.row() + 1, columns_[index.column()].field);
}

bool DbGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() != currentRow()) return false;
    const QString& field = columns_[index.column()].field;
    const QString text = value.toString();
    return ui::runAsEvent([&] {
        // Closing an editor hands back what it shows; an unchanged value starts no edit.
        if (query_->asString(field) != text)
            query_->setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
    });
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columns_.size() ? columns_[section].title : QString();
    if (section != currentRow()) return QString();
    switch (query_->state()) {
    case db::QueryState::Editing: return QStringLiteral("I");
    case db::QueryState::Inserting: return QStringLiteral("*");
    default: return QStringLiteral("\u25B6");
    }
}

void DbGridModel::resetRows() {
    rowsChanging_ = true;
    beginResetModel();
    rows_ = query_->isOpen() ? query_->recordCount() : 0;
    indicatorRow_ = currentRow();
    endResetModel();
    rowsChanging_ = false;
}

void DbGridModel::recordInserted(int recordNumber) {
    rowsChanging_ = true;
    beginInsertRows({}, recordNumber - 1, recordNumber - 1);
    ++rows_;
    endInsertRows();
    rowsChanging_ = false;
}

void DbGridModel::recordRemoved(int recordNumber) {
    rowsChanging_ = true;
    beginRemoveRows({}, recordNumber - 1, recordNumber - 1);
    --rows_;
    endRemoveRows();
    rowsChanging_ = false;
}

void DbGridModel::recordChanged(int recordNumber) {
    const int row = recordNumber - 1;
    if (row < 0 || row >= rows_ || columns_.isEmpty()) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DbGridModel::moveIndicator() {
    const int previous = indicatorRow_;
    indicatorRow_ = currentRow();
    for (const int row : {previous, indicatorRow_}) {
        if (row >= 0 && row < rows_) emit headerDataChanged(Qt::Vertical, row, row);
    }
}
