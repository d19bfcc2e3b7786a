#include "Oracles.h"
#include "ScratchDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <vector>

// The statements the program sends to tblClients, on a new database made by the engine.

namespace {

using testsupport::Client;

// A new database holding `clients` (a null name is a null column), and a connection on it.
class ClientDatabase {
public:
    explicit ClientDatabase(const QList<Client>& clients) : file_(clients) {
        connection_.setConnectionString(file_.connectionText());
        connection_.open();
    }
    QString path() const { return file_.path(); }
    db::Connection& connection() { return connection_; }

private:
    testsupport::ScratchDatabase file_;
    db::Connection connection_;
};

// "<id> <full name> <email>" of every record, first to last.
QStringList records(db::Query& query) {
    QStringList lines;
    for (int guard = 0; !query.eof() && guard <= query.recordCount(); ++guard) {
        lines.append(query.asString("ID") + ' ' + query.asString("fullname") + ' ' +
                     query.asString("EMAIL"));
        query.next();
    }
    return lines;
}

QStringList run(db::Connection& connection, const QString& statement) {
    db::Query query(&connection);
    query.addSqlLine(statement);
    query.open();
    return records(query);
}

// The selection text the composition window builds from the ticked ids.
QString narrowing(const std::vector<int>& ids) {
    QString text = QStringLiteral(
        "select id, fullname, email from tblClients where "
        "(id is not null) and (");
    for (std::size_t j = 0; j < ids.size(); ++j) {
        text += QStringLiteral("(id = ") + QString::number(ids[j]);
        text += j + 1 == ids.size() ? QStringLiteral(") ") : QStringLiteral(") OR ");
    }
    return text + QStringLiteral(") order by fullname, email asc");
}

const char* const kClientList = "select * from tblClients order by fullname, email asc";

TEST(ClientTable, ListedByFullNameThenEmail) {
    ClientDatabase database({{"smith", "b@x"},
                             {"Adams", "z@x"},
                             {"SMITH", "a@x"},
                             {QString(), "nobody@x"},
                             {"Smith", "b@x"},
                             {"adams", "y@x"},
                             {"Baker", "m@x"}});
    EXPECT_EQ(run(database.connection(), kClientList),
              QStringList({"4  nobody@x", "6 adams y@x", "2 Adams z@x", "7 Baker m@x",
                           "3 SMITH a@x", "1 smith b@x", "5 Smith b@x"}));
    EXPECT_EQ(run(database.connection(), narrowing({5, 2})),
              QStringList({"2 Adams z@x", "5 Smith b@x"}));
    EXPECT_EQ(run(database.connection(), narrowing({4})), QStringList({"4  nobody@x"}));
}

TEST(ClientTable, NarrowingToFiftyThousandTickedIds) {
    QList<Client> clients;
    constexpr int kClients = 2000;
    for (int i = 1; i <= kClients; ++i)
        clients.append({QStringLiteral("Client %1").arg(kClients + 1 - i),
                        QStringLiteral("c%1@example.com").arg(i)});
    ClientDatabase database(clients);

    // Every third id up to 150,000: most are not in the table.
    std::vector<int> ticked;
    for (int id = 3; ticked.size() < 50000; id += 3) ticked.push_back(id);
    db::Query query(&database.connection());
    query.addSqlLine(narrowing(ticked));
    query.open();
    ASSERT_EQ(query.recordCount(), kClients / 3);
    // Names run backwards against the ids, and sort as text: "Client 1000" < "Client 999".
    QStringList expected;
    for (int id = 3; id <= kClients; id += 3)
        expected.append(QStringLiteral("Client %1").arg(kClients + 1 - id));
    std::sort(expected.begin(), expected.end());
    QStringList names;
    for (int guard = 0; !query.eof() && guard <= query.recordCount(); ++guard) {
        names.append(query.asString("FullName"));
        EXPECT_EQ(query.asInteger("id") % 3, 0);
        query.next();
    }
    EXPECT_EQ(names, expected);
}

// The rows of tblClients as mdbtools reads them: "<id> <full name> <email>" per row.
QStringList readByMdbTools(const QString& path) {
    QProcess oracle;
    oracle.start(QStringLiteral("mdb-json"), {path, QStringLiteral("tblClients")});
    if (!oracle.waitForFinished(30000) || oracle.exitCode() != 0)
        return {QStringLiteral("mdb-json failed: ") + oracle.readAllStandardError()};
    QStringList rows;
    for (const QByteArray& line : oracle.readAllStandardOutput().split('\n')) {
        if (line.isEmpty()) continue;
        const QJsonObject row = QJsonDocument::fromJson(line).object();
        rows.append(QString::number(row.value("ID").toInt()) + ' ' +
                    row.value("FullName").toString() + ' ' + row.value("Email").toString());
    }
    return rows;
}

TEST(ClientTable, NewClientHasItsIdRightAfterPost) {
    ASSERT_TRUE(testsupport::oracleReady(testsupport::Oracle::MdbJson));
    ClientDatabase database(QList<Client>{{"First", "first@x"}});
    db::Query query(&database.connection());
    query.addSqlLine(QStringLiteral("select * from tblClients"));
    query.open();
    query.append();
    query.setValue("FullName", QStringLiteral("Émile Zola"));
    query.setValue("Email", QStringLiteral("emile@x"));
    query.post();
    EXPECT_EQ(query.asInteger("ID"), 2);
    query.append();
    query.setValue("FullName", QString(255, QLatin1Char('n')));
    query.setValue("Email", QString(256, QLatin1Char('e')));
    EXPECT_THROW(query.post(), db::DbError);
    query.setValue("Email", QStringLiteral("n@x"));
    query.post();
    EXPECT_EQ(query.asInteger("ID"), 3);
    query.first();
    query.setValue("Email", QStringLiteral("changed@x"));
    query.post();
    query.close();
    EXPECT_EQ(readByMdbTools(database.path()),
              QStringList({"1 First changed@x", QString::fromUtf8("2 Émile Zola emile@x"),
                           "3 " + QString(255, QLatin1Char('n')) + " n@x"}));
}

}  // namespace
