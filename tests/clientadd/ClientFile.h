#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <ostream>

// One client as the tests write and read it.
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

// The whole content of a file; throws when it cannot be read.
QByteArray fileBytes(const QString& path);

// A fresh database file made by the project's tessaly-db tool, in a folder of its own that
// goes with the object. Clients are written and read by other processes, as another user
// of the file would: tessaly-db to write, mdb-json (mdbtools) to read back.
class ClientFile {
public:
    ClientFile();

    QString path() const { return path_; }
    QString connectionText() const;

    void addClients(const QList<Client>& clients) const;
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

private:
    QTemporaryDir dir_;
    QString path_;
};
