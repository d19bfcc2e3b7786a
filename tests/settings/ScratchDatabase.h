#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace db {
class Connection;
}

// One settings record as the tests write and read it; an invalid QVariant is a null column.
struct SetupRow {
    QVariant SMTP, Port, Type, Username, Password, FromEmail, SSL;
};

// A fresh, empty database file (tblSetup and tblClients) in a folder of its own, made by
// the project's tessaly-db tool and removed with the object.
class ScratchDatabase {
public:
    ScratchDatabase();

    QString path() const { return path_; }
    // The text a Connection opens it with.
    QString connectionText() const;

    // Adds a settings record through a connection of its own, as another program would.
    void addSetupRow(const SetupRow& row) const;
    // Changes one value of the first settings record through a connection of its own.
    void changeFirstSetupRow(const QString& column, const QVariant& value) const;
    // Every settings record as mdb-json (mdbtools) reads the file, in stored order.
    QList<SetupRow> setupRowsFromMdbJson() const;

private:
    QTemporaryDir dir_;
    QString path_;
};
