#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace mail {

// Every column of every client, read once as a mailing starts, for the placeholders that name
// a column the run's own query does not read (the narrowed query reads ID, FullName and Email
// only; a user may have added columns such as Company or Title to the table in Access).
class ClientColumns {
public:
    ClientColumns() = default;  // no columns: only the run's own query's values fill

    // One snapshot of "select * from tblClients". Database errors pass to the caller.
    static ClientColumns Read(db::Connection& connection);

    const QStringList& columns() const { return columns_; }
    // The client's columns by placeholder name (see ColumnValues); empty for an unknown ID.
    QHash<QString, QString> valuesOf(qint32 id) const { return byId_.value(id); }

private:
    QStringList columns_;
    QHash<qint32, QHash<QString, QString>> byId_;
};

// The client table's columns, as the table spells them, for the placeholder picker.
QStringList ClientTableColumns(db::Connection& connection);

}  // namespace mail
