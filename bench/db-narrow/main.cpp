// Times the two statements of the composition window over 100,000 clients:
//   - the full client list, "select * from tblClients order by fullname, email asc";
//   - the narrowing to 50,000 ticked clients (every second one) that a send run opens.
// Goals: the full list in under 0.3 s, the narrowing in under 0.2 s. The peer is
// mdbtools' mdb-export reading the same table, timed in the same run.
//
// Usage: db_narrow_bench [FILE] -- FILE: a database whose tblClients already holds the
// clients (ids 1..100000); without it two are made in a temporary folder: one with mostly
// distinct full names, as client lists are, and one where every name is shared by four
// clients, so that every row needs its e-mail key too.

#include "platform/db/Connection.h"
#include "platform/db/ConnectionText.h"
#include "platform/db/Query.h"
#include "platform/jet/CreateDatabase.h"
#include "platform/jet/TableWriter.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kClients = 100000;
constexpr int kRuns = 5;

// How the generated full names repeat.
enum class Names {
    MostlyDistinct,  // as in a real client list: one name in 50 is shared by two clients
    SharedByFour,    // every name shared by four clients: e-mail keys needed for every row
};

// Appends kClients clients to the new database at path, in an order unrelated to the
// sort order (ids 1..kClients).
void fillClients(const QString& path, Names names) {
    jet::createDatabase(path.toStdString());
    jet::TableWriter writer(path.toStdString());
    std::vector<jet::RowValues> rows;
    rows.reserve(kClients);
    for (int i = 0; i < kClients; ++i) {
        const int scrambled = int((std::int64_t(i) * 7919) % kClients);
        const int nameNumber = names == Names::SharedByFour ? scrambled / 4
                               : scrambled % 50 == 0        ? scrambled + 1
                                                            : scrambled;
        const std::string name = "Client " + std::to_string(nameNumber);
        const std::string email = "client" + std::to_string(i) + "@example.com";
        rows.push_back({jet::Value(), jet::Value(name), jet::Value(email)});
    }
    writer.insertMany("tblClients", rows);
}

QString narrowingStatement(const std::vector<int>& ids) {
    QString text = QStringLiteral(
        "select id, fullname, email from tblClients where "
        "(id is not null) and (");
    for (std::size_t j = 0; j < ids.size(); ++j) {
        text += QStringLiteral("(id = ") + QString::number(ids[j]);
        text += j + 1 == ids.size() ? QStringLiteral(") ") : QStringLiteral(") OR ");
    }
    return text + QStringLiteral(") order by fullname, email asc");
}

// Best of kRuns openings of `statement`, in seconds; `records` gets the record count.
double timeOpen(db::Connection& connection, const QString& statement, int& records) {
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        db::Query query(&connection);
        query.addSqlLine(statement);
        QElapsedTimer timer;
        timer.start();
        query.open();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        records = query.recordCount();
    }
    return best;
}

// Best of kRuns runs of mdb-export on the table, in seconds; negative when not installed.
double timePeer(const QString& path) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    if (program.isEmpty()) return -1;
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QProcess peer;
        peer.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        peer.start(program, {path, QStringLiteral("tblClients")});
        if (!peer.waitForFinished(60000)) return -1;
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

struct Figures {
    double full = 0;
    double narrow = 0;
    bool complete = false;
};

Figures measure(const QString& path) {
    db::Connection connection;
    connection.setConnectionString(db::connectionTextFor(path));
    connection.open();
    std::vector<int> ticked;
    for (int id = 1; id <= kClients; id += 2) ticked.push_back(id);
    int fullCount = 0;
    int narrowCount = 0;
    Figures figures;
    figures.full = timeOpen(connection,
                            QStringLiteral("select * from tblClients order by fullname, email asc"),
                            fullCount);
    figures.narrow = timeOpen(connection, narrowingStatement(ticked), narrowCount);
    figures.complete = fullCount == kClients && narrowCount == int(ticked.size());
    return figures;
}

void print(const char* title, const Figures& figures, double peer) {
    std::printf("%s\n", title);
    std::printf("  full list, %d records:                 %.3f s (goal < 0.300 s)\n", kClients,
                figures.full);
    std::printf("  narrowing to %d ids (every second): %.3f s (goal < 0.200 s)\n", kClients / 2,
                figures.narrow);
    if (peer > 0) {
        std::printf(
            "  peer mdb-export of the table: %.3f s; full / peer %.2f, narrowing / peer "
            "%.2f\n",
            peer, figures.full / peer, figures.narrow / peer);
    } else {
        std::printf("  peer mdb-export not available\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    bool complete = true;
    if (argc > 1) {
        const QString path = QString::fromLocal8Bit(argv[1]);
        const Figures figures = measure(path);
        print("given file:", figures, timePeer(path));
        return figures.complete ? 0 : 1;
    }
    const struct {
        Names names;
        const char* title;
        const char* file;
    } cases[] = {
        {Names::MostlyDistinct,
         "clients with mostly distinct names (1 in 50 shared):", "distinct.mdb"},
        {Names::SharedByFour, "every full name shared by four clients:", "shared.mdb"},
    };
    for (const auto& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.file));
        fillClients(path, c.names);
        const Figures figures = measure(path);
        print(c.title, figures, timePeer(path));
        complete = complete && figures.complete;
    }
    return complete ? 0 : 1;
}
