#include "mail/RecipientFilterModel.h"

#include <algorithm>
#include <numeric>

namespace mail {

RecipientFilterModel::RecipientFilterModel(RecipientListModel* recipients, QObject* parent)
    : QAbstractProxyModel(parent), recipients_(recipients) {
    setSourceModel(recipients);
    connect(recipients, &QAbstractItemModel::modelReset, this, [this] {
        beginResetModel();
        rebuildKeys();
        refilter();
        endResetModel();
        recountTicks();
    });
    connect(recipients, &QAbstractItemModel::dataChanged, this,
            &RecipientFilterModel::forwardTickChange);
    rebuildKeys();
    showAll();
    recountTicks();
}

void RecipientFilterModel::rebuildKeys() {
    const QVector<RecipientRow>& rows = recipients_->rows();
    keys_.resize(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys_[i] = (rows[i].fullName + u'\n' + rows[i].email).toCaseFolded();
}

void RecipientFilterModel::showAll() {
    shown_.resize(recipients_->rows().size());
    std::iota(shown_.begin(), shown_.end(), 0);
    shownIndex_ = shown_;
}

void RecipientFilterModel::narrowTo(const QVector<int>& candidates, const QString& needle) {
    const QVector<RecipientRow>& rows = recipients_->rows();
    QVector<int> kept;
    kept.reserve(candidates.size());
    for (const int row : candidates)
        if (keys_[row].contains(needle) && (!tickedOnly_ || rows[row].ticked)) kept.append(row);
    shownIndex_.fill(-1, keys_.size());
    for (int i = 0; i < kept.size(); ++i) shownIndex_[kept[i]] = i;
    shown_ = std::move(kept);
}

// Every row that holds the find's text and, when asked, is ticked.
void RecipientFilterModel::refilter() {
    showAll();
    if (!needle_.isEmpty() || tickedOnly_) narrowTo(shown_, needle_);
}

void RecipientFilterModel::setFindText(const QString& text) {
    if (text == findText_) return;
    const QString needle = text.toCaseFolded();
    beginResetModel();
    // A longer text can only narrow what the shorter one showed.
    const bool narrower = needle.contains(needle_);
    findText_ = text;
    needle_ = needle;
    if (!narrower)
        refilter();
    else if (!needle.isEmpty())
        narrowTo(shown_, needle);
    endResetModel();
}

void RecipientFilterModel::setTickedOnly(bool tickedOnly) {
    if (tickedOnly == tickedOnly_) return;
    beginResetModel();
    tickedOnly_ = tickedOnly;
    refilter();
    endResetModel();
}

QVector<int> RecipientFilterModel::sourceRows(const QVector<int>& rows) const {
    QVector<int> source;
    source.reserve(rows.size());
    for (const int row : rows)
        if (row >= 0 && row < shown_.size()) source.append(shown_[row]);
    return source;
}

void RecipientFilterModel::setShownTicked(bool ticked) {
    recipients_->setRowsTicked(shown_, ticked);
}

void RecipientFilterModel::toggleRows(const QVector<int>& rows) {
    const QVector<int> source = sourceRows(rows);
    const bool anyUnticked = std::any_of(source.begin(), source.end(),
                                         [this](int row) { return !recipients_->IsTicked(row); });
    recipients_->setRowsTicked(source, anyUnticked);
}

void RecipientFilterModel::recountTicks() {
    const QVector<RecipientRow>& rows = recipients_->rows();
    tickedCount_ = int(
        std::count_if(rows.begin(), rows.end(), [](const RecipientRow& r) { return r.ticked; }));
    emit tickCountChanged(tickedCount_, int(rows.size()));
}

void RecipientFilterModel::forwardTickChange(const QModelIndex& topLeft,
                                             const QModelIndex& bottomRight) {
    recountTicks();
    if (tickedOnly_) {  // a row unticked leaves the list, one ticked joins it
        beginResetModel();
        refilter();
        endResetModel();
        return;
    }
    if (shown_.isEmpty()) return;
    // The changed rows of the list are a range; the shown rows within it are a range too.
    const auto first = std::lower_bound(shown_.begin(), shown_.end(), topLeft.row());
    const auto last = std::upper_bound(shown_.begin(), shown_.end(), bottomRight.row());
    if (first == last) return;
    emit dataChanged(index(int(first - shown_.begin()), topLeft.column()),
                     index(int(last - shown_.begin()) - 1, bottomRight.column()),
                     {Qt::CheckStateRole});
}

QModelIndex RecipientFilterModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || proxyIndex.row() >= shown_.size()) return {};
    return recipients_->index(shown_[proxyIndex.row()], proxyIndex.column());
}

QModelIndex RecipientFilterModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.row() >= shownIndex_.size()) return {};
    const int row = shownIndex_[sourceIndex.row()];
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QModelIndex RecipientFilterModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= shown_.size() || column < 0 ||
        column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex RecipientFilterModel::parent(const QModelIndex&) const { return {}; }

int RecipientFilterModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown_.size());
}

int RecipientFilterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : recipients_->columnCount();
}

}  // namespace mail
