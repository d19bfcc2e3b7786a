#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {
class Query;
}

// Ties one control to one field of a query, as the data-aware edits do: the control shows
// the current record's value and follows every change of the query (open, close, moves,
// posts, cancels); a change made by the operator is written into the query, which puts a
// browsing query into editing and holds the value as its pending change.
//
// `show` is called whenever the control must show the value again. It is not called for
// the control's own write, so that typing keeps its cursor and selection.
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(QObject* parent, std::function<void()> show);

    void bind(db::Query* query, const QString& field);
    db::Query* query() const;
    QString field() const { return field_; }

    // The current record's value; invalid (null) when the query is closed or has no
    // record to show.
    QVariant value() const;
    // True when a value typed now can go into the query: it is open and stands on a record
    // (a pending one included).
    bool canWrite() const;
    // Largest text length of the field; 255 when it is not known yet.
    int maxLength() const;

    // Writes the operator's change. An error of the query is shown as an uncaught error
    // and the control shows the query's value again.
    void write(const QVariant& value);

private:
    void showAgain();

    QPointer<db::Query> query_;
    QString field_;
    std::function<void()> show_;
    bool writing_ = false;
};
