// Times client lists at scale, each figure the best of a few runs:
//   - import-csv: 100,000 clients from a CSV list into an empty table (reading, the checks,
//     the duplicate test, one commit), the whole tessaly-db process. Goal: under 3 s.
//   - export-csv of those 100,000 clients to /dev/null, against mdb-export (mdbtools) of the
//     same table in the same run. Goal: under 0.5 s and at least 3 times faster.
//   - the recipient list's find over 100,000 clients: one keystroke in the find box until
//     the list has painted what it shows, against QSortFilterProxyModel's fixed-string
//     filter over the same list. Goal: under 50 ms per keystroke.
//   - Tick shown over 50,000 shown rows until painted, against ticking the same rows one by
//     one through the view's model. Goal: under 50 ms.
// The goals are on elapsed time. For the programs run, their processor time is printed too:
// on a machine busy with other work it shows what the run itself cost.
//
// Usage: clientlist_bench [N] -- N clients instead of 100,000.

#include "forms/RecipientBar.h"
#include "mail/RecipientFilterModel.h"
#include "mail/RecipientListModel.h"
#include "platform/ui/Application.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRuns = 3;

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

// Processor time (user and system) of the programs this one has run and waited for.
double childProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto toSeconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

// The best of kRuns runs: the elapsed time, and apart from it the processor time of the
// programs a run started, which on a machine shared with other work shows what the run
// itself cost. Negative when a run fails.
struct Times {
    double elapsed = 1e9;
    double processor = 1e9;
};

Times best(
    const std::function<bool()>& work, const std::function<void()>& prepare = [] {}) {
    Times fastest;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        const double processorBefore = childProcessorSeconds();
        QElapsedTimer timer;
        timer.start();
        if (!work()) return {-1, -1};
        fastest.elapsed = std::min(fastest.elapsed, seconds(timer));
        fastest.processor = std::min(fastest.processor, childProcessorSeconds() - processorBefore);
    }
    return fastest;
}

bool runProgram(const QString& program, const QStringList& arguments, bool quiet = true) {
    QProcess process;
    if (quiet) process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QString name(int i) {
    return QStringLiteral("%1 Client %2")
        .arg(i % 2 ? "Odd" : "Even")
        .arg(i, 6, 10, QLatin1Char('0'));
}
QString address(int i) {
    return QStringLiteral("client%1@example.com").arg(i, 6, 10, QLatin1Char('0'));
}

QByteArray csvList(int count) {
    QByteArray csv = "Full Name;E-mail Address\r\n";
    for (int i = 1; i <= count; ++i) csv += (name(i) + ';' + address(i) + "\r\n").toUtf8();
    return csv;
}

void reportFigure(const char* what, double ours, const char* peerName, double peer, double goal) {
    std::printf("%-34s %8.1f ms", what, ours * 1000);
    if (peer > 0) std::printf("   %s %8.1f ms   ratio %.1fx", peerName, peer * 1000, peer / ours);
    std::printf("   goal < %.0f ms: %s\n", goal * 1000,
                ours >= 0 && ours < goal ? "met" : "NOT met");
}

void reportProcessorTime(const char* what, double ours, const char* peerName, double peer) {
    std::printf("  %-32s %8.1f ms", what, ours * 1000);
    if (peer > 0) std::printf("   %s %8.1f ms   ratio %.1fx", peerName, peer * 1000, peer / ours);
    std::printf("   (processor time)\n");
}

void benchImportExport(int count) {
    QTemporaryDir dir;
    const QString csvPath = dir.filePath("clients.csv");
    const QString dbPath = dir.filePath("clients.mdb");
    QFile csv(csvPath);
    if (!csv.open(QIODevice::WriteOnly) || csv.write(csvList(count)) < 0) return;
    csv.close();
    const Times import = best(
        [&] {
            return runProgram(TESSALY_DB_TOOL, {"import-csv", dbPath, "tblClients", csvPath});
        },
        [&] {
            QFile::remove(dbPath);
            runProgram(TESSALY_DB_TOOL, {"create", dbPath});
        });
    reportFigure("import-csv", import.elapsed, "", -1, 3.0);
    reportProcessorTime("import-csv", import.processor, "", -1);
    const Times ours = best([&] {
        return runProgram(TESSALY_DB_TOOL, {"export-csv", dbPath, "tblClients"});
    });
    const QString peer = QStandardPaths::findExecutable("mdb-export");
    const Times theirs = peer.isEmpty() ? Times{-1, -1} : best([&] {
        return runProgram(peer, {dbPath, "tblClients"});
    });
    reportFigure("export-csv", ours.elapsed, "mdb-export", theirs.elapsed, 0.5);
    reportProcessorTime("export-csv", ours.processor, "mdb-export", theirs.processor);
}

// Milliseconds of the slowest keystroke of `typed` into `box`, each until painted.
double slowestKeystroke(QLineEdit* box, QWidget* view, const QString& typed) {
    double slowest = 0;
    box->clear();
    QCoreApplication::processEvents();
    for (const QChar c : typed) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(box, c.toLatin1());
        view->repaint();
        slowest = std::max(slowest, seconds(timer));
    }
    return slowest;
}

double bestKeystroke(QLineEdit* box, QWidget* view, const QString& typed) {
    double fastest = 1e9;
    for (int run = 0; run < kRuns; ++run)
        fastest = std::min(fastest, slowestKeystroke(box, view, typed));
    return fastest;
}

QVector<mail::RecipientRow> recipientRows(int count) {
    QVector<mail::RecipientRow> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i) rows.append({address(i), name(i), i, true});
    return rows;
}

void benchRecipientList(int count) {
    const QString typed = QStringLiteral("client 0999");
    mail::RecipientListModel recipients;
    recipients.setRows(recipientRows(count));
    QWidget page;
    auto* list = new QTableView(&page);
    auto* bar = new RecipientBar(&recipients, list, &page);
    bar->setGeometry(0, 0, 700, bar->sizeHint().height());
    list->setGeometry(0, 40, 700, 400);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page, 5000)) return;

    // The peer: Qt's stock filter model over the same list, driven by the same keystrokes.
    QSortFilterProxyModel peerFilter;
    QWidget peerPage;
    auto* peerBox = new QLineEdit(&peerPage);
    auto* peerList = new QTableView(&peerPage);
    peerFilter.setSourceModel(&recipients);
    peerFilter.setFilterCaseSensitivity(Qt::CaseInsensitive);
    peerFilter.setFilterKeyColumn(-1);
    QObject::connect(peerBox, &QLineEdit::textChanged, &peerFilter,
                     &QSortFilterProxyModel::setFilterFixedString);
    peerList->setModel(&peerFilter);
    peerList->setGeometry(0, 40, 700, 400);
    peerPage.show();
    if (!QTest::qWaitForWindowExposed(&peerPage, 5000)) return;

    const double ours = bestKeystroke(bar->edtFind, list, typed);
    const double theirs = bestKeystroke(peerBox, peerList, typed);
    reportFigure("find, slowest keystroke", ours, "QSortFilterProxyModel", theirs, 0.05);
    // The find's peer leaves the list: left on it, it would filter the whole list again at
    // every change of a tick, work that Tick shown (or anything in the program) never asks.
    peerList->setModel(nullptr);
    peerFilter.setSourceModel(nullptr);

    // Tick shown over the "Even" half of the list.
    bar->edtFind->setText("even");
    QCoreApplication::processEvents();
    const auto untickAll = [&] {
        recipients.setAllTicked(false);
        QCoreApplication::processEvents();
    };
    const auto tickShown = [&] {
        QTest::mouseClick(bar->btnTickShown, Qt::LeftButton);
        list->repaint();
        return true;
    };
    const auto tickOneByOne = [&] {
        QAbstractItemModel* shown = list->model();
        for (int row = 0; row < shown->rowCount(); ++row)
            shown->setData(shown->index(row, mail::RecipientListModel::EmailColumn), Qt::Checked,
                           Qt::CheckStateRole);
        list->repaint();
        return true;
    };
    const double tick = best(tickShown, untickAll).elapsed;
    const double oneByOne = best(tickOneByOne, untickAll).elapsed;
    std::printf("(Tick shown over %d shown rows)\n", list->model()->rowCount());
    reportFigure("Tick shown", tick, "row by row", oneByOne, 0.05);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    std::printf("clientlist_bench: %d clients, best of %d runs\n", count, kRuns);
    benchImportExport(count);
    benchRecipientList(count);
    return 0;
}
