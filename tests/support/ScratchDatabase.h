#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <ostream>

namespace testsupport {

// One client as the tests write and read it. A null QString is a null column; an empty one
// is an empty text.
struct Client {
    QString fullName;
    QString email;
    bool operator==(const Client& other) const {
        return fullName == other.fullName && email == other.email;
    }
};

inline void PrintTo(const Client& client, std::ostream* os) {
    *os << "{\"" << client.fullName.toStdString() << "\", \"" << client.email.toStdString()
        << "\"}";
}

// One settings record as the tests write and read it; an invalid QVariant is a null column.
struct SetupRow {
    QVariant SMTP, Port, Type, Username, Password, FromEmail, SSL;
};

// The whole content of a file; throws when it cannot be read.
QByteArray fileBytes(const QString& path);

// Runs the project's tessaly-db with `arguments` and `input` on stdin; throws when it fails.
// Returns what it printed.
QByteArray runTessalyDb(const QStringList& arguments, const QByteArray& input = {});

// A new database file (tblSetup and tblClients) made by the project's engine through
// tessaly-db, as another user of the file would make it. Clients are written by tessaly-db,
// settings records through a connection of the builder's own; what is stored is read back
// with mdb-json (mdbtools) or the engine.
class ScratchDatabase {
public:
    // In a folder of its own, removed with the object ("clients.mdb").
    explicit ScratchDatabase(const QList<Client>& clients = {});
    // At `path`, in a folder the caller keeps; the file outlives the object.
    static ScratchDatabase at(const QString& path, const QList<Client>& clients = {});
    // At `path` as well, with more Text columns in tblClients after Email, as a user adds
    // them in Access; made by the engine itself (tessaly-db makes the program's two tables
    // as they are).
    static ScratchDatabase withClientColumns(const QString& path, const QStringList& columns);

    QString path() const { return path_; }
    // The text a db::Connection opens it with.
    QString connectionText() const;
    // The IDs the engine gave the clients the database was made with, in their order.
    const QList<int>& ids() const { return ids_; }

    // Adds clients in the given order; returns the IDs the engine gave them.
    QList<int> addClients(const QList<Client>& clients) const;
    // The same for clients given as their columns' values, added columns among them.
    QList<int> addClientRows(const QList<QJsonObject>& rows) const;
    // Adds `count` generated clients (tessaly-db populate).
    void populate(int count) const;
    // Gives every client named `fullName` the name `newName`.
    void renameClient(const QString& fullName, const QString& newName) const;
    // Sets tblClients' AutoNumber counter so that `count` more clients can be added, and
    // the engine refuses the next one: a database that refuses part of a write.
    void leaveAutoNumbers(int count) const;
    // Every client as mdb-json reads the file, in stored order.
    QList<Client> clientsFromMdbJson() const;
    // The same through the project's own engine, opened read-only beside any other user.
    QList<Client> clientsFromEngine() const;

    // Adds a settings record through a connection of its own, as another program would.
    void addSetupRow(const SetupRow& row) const;
    // Changes one value of the first settings record through a connection of its own.
    void changeFirstSetupRow(const QString& column, const QVariant& value) const;
    // Every settings record as mdb-json reads the file, in stored order.
    QList<SetupRow> setupRowsFromMdbJson() const;

private:
    ScratchDatabase(std::unique_ptr<QTemporaryDir> dir, const QString& path,
                    const QList<Client>& clients, const QStringList& moreClientColumns = {});

    std::unique_ptr<QTemporaryDir> dir_;  // null when the caller keeps the folder
    QString path_;
    QList<int> ids_;
};

}  // namespace testsupport
