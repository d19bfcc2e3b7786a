// Times the client window over 100,000 clients made by `tessaly-db populate`:
//   - open to shown: the window created, shown (its query opened) and painted;
//   - scroll to the end: Ctrl+End in the grid, painted;
//   - save one row: a changed cell saved with F5 (the check, the write, the count).
// Goals: shown in under 0.3 s, the save in under 50 ms. The peer is mdbtools' mdb-export
// reading the same table, timed in the same run.
//
// Usage: clientadd_bench [N] -- N clients instead of 100,000.

#include "forms/Main.h"
#include "forms/ClientAdd.h"
#include "platform/db/ConnectionText.h"
#include "platform/dbui/DbGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRuns = 5;

bool runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QWidget* focusOr(QWidget* fallback) {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : fallback;
}

double seconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e9; }

// Best of kRuns runs of mdb-export on the table, in seconds; negative when not installed.
double timePeer(const QString& path) {
    const QString program = QStandardPaths::findExecutable("mdb-export");
    if (program.isEmpty()) return -1;
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QProcess peer;
        peer.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        peer.start(program, {path, "tblClients"});
        if (!peer.waitForFinished(60000)) return -1;
        best = std::min(best, seconds(timer));
    }
    return best;
}

struct Figures {
    double firstShown = 0;  // the first run, before anything of the file is cached here
    double shown = 1e9;
    double scrolled = 1e9;
    double saved = 1e9;
    bool complete = true;
};

// One run: open the window, scroll to the last client, change its name and save it.
void measureOnce(int clients, int run, Figures& figures) {
    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<TfrmClientAdd>(frmMain->con, frmMain->Img);
    window->show();
    window->activateWindow();
    QCoreApplication::processEvents();
    window->repaint();
    figures.shown = std::min(figures.shown, seconds(timer));
    if (run == 0) figures.firstShown = seconds(timer);
    figures.complete &= window->StatusPanel->text() == QString::number(clients) + " Clients";

    window->DBGrid1->setFocus();
    timer.restart();
    QTest::keyClick(window->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    window->repaint();
    figures.scrolled = std::min(figures.scrolled, seconds(timer));
    figures.complete &= window->qrClients.recordNumber() == clients;

    // Ctrl+End stands on the last cell, the address; Home goes to the name. The first key
    // typed opens the cell's editor, which takes the rest.
    QTest::keyClick(window->DBGrid1, Qt::Key_Home);
    for (const QChar c : QString("N%1").arg(run))
        QTest::keyClicks(focusOr(window->DBGrid1), QString(c));
    ui::MessageBoxes::clearShown();
    timer.restart();
    QTest::keyClick(focusOr(window->DBGrid1), Qt::Key_F5);
    figures.saved = std::min(figures.saved, seconds(timer));
    const QList<ui::ShownBox> shown = ui::MessageBoxes::shown();
    figures.complete &= shown.size() == 1 && shown[0].text == "Client records saved";
    figures.complete &= window->qrClients.asString("FullName") == QString("N%1").arg(run);
    window->close();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    ui::MessageBoxes::setScripted(true);
    const int clients = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;

    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    qputenv("XDG_CONFIG_DIRS", folder.path().toUtf8());
    const QString path = folder.filePath("clients.mdb");
    if (!runTool(TESSALY_DB_TOOL, {"create", path}) ||
        !runTool(TESSALY_DB_TOOL, {"populate", path, QString::number(clients)})) {
        std::fprintf(stderr, "clientadd_bench: could not make the database\n");
        return 1;
    }

    TfrmMain main;
    main.con.setConnectionString(db::connectionTextFor(path));
    main.con.open();
    Figures figures;
    for (int run = 0; run < kRuns; ++run) measureOnce(clients, run, figures);
    const double peer = timePeer(path);

    std::printf("client window over %d clients (best of %d)\n", clients, kRuns);
    std::printf("  open to shown:     %.3f s (goal < 0.300 s); first run %.3f s\n", figures.shown,
                figures.firstShown);
    std::printf("  scroll to the end: %.3f s\n", figures.scrolled);
    std::printf("  save one row:      %.1f ms (goal < 50 ms)\n", figures.saved * 1000);
    if (peer > 0)
        std::printf("  peer mdb-export of the table: %.3f s; shown / peer %.2f\n", peer,
                    figures.shown / peer);
    else
        std::printf("  peer mdb-export not available\n");
    if (!figures.complete) {
        std::printf("  the window did not show, scroll or save as expected\n");
        return 1;
    }
    return 0;
}
