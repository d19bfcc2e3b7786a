#pragma once

// Real parts for bulk-mailing tests: Access files made with tessaly-db, the bulk SMTP peer,
// and a machine settings file whose echo host the reachability check uses.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

// Readable strings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace testpeers {
class PeerProcess;
}

namespace bulktest {

struct Client {
    QString fullName;
    QString email;
    QJsonObject more = {};  // values of the table's added columns
};

struct SetupRecord {
    QString smtp = QStringLiteral("127.0.0.1");
    QString port;
    QString type = QStringLiteral("None");
    QString fromEmail = QStringLiteral("sender@example.com");
    int ssl = 0;
};

// Runs tessaly-db with `arguments` and `input` on stdin; fails the test on a non-zero exit.
// Returns what it printed.
QByteArray runTessalyDb(const QStringList& arguments, const QByteArray& input = {});

// A new database at `path` with the given clients (inserted in the given order) and,
// when `setup` is given, one settings record. Returns the clients' IDs in that order.
QList<int> makeDatabase(const QString& path, const QList<Client>& clients,
                        const SetupRecord* setup);
// The same with more Text columns in tblClients after Email, as a user adds them in Access,
// made by the engine (tessaly-db creates the program's own two tables only).
QList<int> makeDatabase(const QString& path, const QList<Client>& clients, const SetupRecord* setup,
                        const QStringList& moreClientColumns);

// "Provider=...;Data Source=<path>;..." for db::Connection.
QString connectionText(const QString& path);

// Points the machine settings (XDG_CONFIG_DIRS) at `dir` and stores EchoHost there.
void useMachineSettings(const QString& dir, const QString& echoHost);

// The bulk SMTP peer (bulk_smtp_peer.py) with its options; stopped when destroyed.
class BulkPeer {
public:
    explicit BulkPeer(const QStringList& options = {});
    ~BulkPeer();
    bool start(QString* error);
    int port() const;

    struct Message {
        QString mailFrom;
        QStringList rcptTos;
        QString file;      // the received bytes
        QJsonObject mime;  // Python's e-mail parser's reading of them
    };
    // Every accepted message, oldest first.
    QList<Message> messages() const;
    int messageCount() const;
    // The files of the accepted messages (the bytes received), oldest first; unparsed.
    QStringList messageFiles() const;

private:
    QTemporaryDir out_;
    std::unique_ptr<testpeers::PeerProcess> process_;
};

// The decoded content of part `index` of a parsed message.
QByteArray partContent(const QJsonObject& mime, int index);

}  // namespace bulktest
