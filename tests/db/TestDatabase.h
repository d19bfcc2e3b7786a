#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A writable copy of one of the Access files in tests/jet/data (or a new database), in a
// temporary folder that is removed with the object, and a connection open on it.
class TestDatabase {
public:
    explicit TestDatabase(const QString& fixtureName);
    // A new database made by the engine, with empty tblSetup and tblClients.
    struct New {};
    explicit TestDatabase(New);

    const QString& path() const { return path_; }
    QString folder() const { return dir_.path(); }
    db::Connection& connection() { return *connection_; }

    // "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;Persist Security Info=False"
    static QString connectionText(const QString& path);
    static QString fixturePath(const QString& fixtureName);

private:
    void connect();

    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<db::Connection> connection_;
};
