#pragma once

#include "mail/RecipientListModel.h"

#include <QAbstractProxyModel>
#include <QString>
#include <QVector>

namespace mail {

// The recipient list as the find box shows it: the rows whose name or address holds the
// text searched for, ignoring case but not accents (an "e" finds no "é"), in list order.
// Ticking through it ticks the list itself, which is what a send run reads; rows hidden by
// the find keep their ticks. Optionally only the ticked rows are shown: the clients a run
// would mail, kept current as ticks change.
class RecipientFilterModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit RecipientFilterModel(RecipientListModel* recipients, QObject* parent = nullptr);

    // Shows the rows that hold `text`; an empty text shows every row.
    void setFindText(const QString& text);
    QString findText() const { return findText_; }
    // Shows only the ticked rows (within what the find shows), or every row again.
    void setTickedOnly(bool tickedOnly);
    bool tickedOnly() const { return tickedOnly_; }

    // Ticks or unticks every shown row; the others keep their ticks.
    void setShownTicked(bool ticked);
    // Toggles the shown rows given (rows of this model): ticks them all when any of them is
    // unticked, else unticks them all.
    void toggleRows(const QVector<int>& rows);

    int tickedCount() const { return tickedCount_; }

    // QAbstractProxyModel
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;

signals:
    // The number of ticked rows of the whole list, or the number of rows, changed.
    void tickCountChanged(int ticked, int total);

private:
    void rebuildKeys();
    void showAll();
    void narrowTo(const QVector<int>& candidates, const QString& needle);
    void refilter();
    void recountTicks();
    void forwardTickChange(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    QVector<int> sourceRows(const QVector<int>& rows) const;

    RecipientListModel* recipients_;
    QVector<QString> keys_;    // per list row: name and address, case-folded
    QVector<int> shown_;       // list rows shown, in order
    QVector<int> shownIndex_;  // per list row: its row here, or -1
    QString findText_;
    QString needle_;  // findText_ case-folded
    int tickedCount_ = 0;
    bool tickedOnly_ = false;
};

}  // namespace mail
