// The composition window over 100,000 clients: from ShowEmailClients until the window is
// showing with every row listed and ticked, and unticking then ticking every row with the
// list repainted. Anchor measured in the same run: mdbtools' mdb-export reading the same
// client table. usage: send_run_window_bench TESSALY_DB [COUNT]

#include "BenchSupport.h"

#include "forms/EmailClients.h"
#include "forms/Main.h"
#include "mail/MailSettings.h"
#include "platform/db/ConnectionText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TESSALY_DB [COUNT]\n", argv[0]);
        return 2;
    }
    const QString tessalyDb = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("clients.mdb"));
    if (!runTool(tessalyDb, {"create", file}) ||
        !runTool(tessalyDb, {"populate", file, QString::number(count)}) ||
        !runTool(tessalyDb, {"insert", file, "tblSetup"},
                 R"({"SMTP":"127.0.0.1","Port":"25"})"
                 "\n")) {
        std::fprintf(stderr, "could not make the database\n");
        return 1;
    }

    TfrmMain main;
    main.con.setConnectionString(db::connectionTextFor(file));
    main.con.open();
    mail::LoadMailSettings(main.qrSetup);

    double shown = -1, untick = -1, tick = -1;
    int rows = 0;
    QElapsedTimer clock;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!frmEmailClients || !frmEmailClients->isVisible()) return;
        poll.stop();
        shown = secondsOf(clock);
        rows = frmEmailClients->recipients.rowCount();
        frmEmailClients->PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        frmEmailClients->recipients.setAllTicked(false);
        frmEmailClients->lst1->viewport()->repaint();
        untick = secondsOf(t);
        t.restart();
        frmEmailClients->recipients.setAllTicked(true);
        frmEmailClients->lst1->viewport()->repaint();
        tick = secondsOf(t);
        frmEmailClients->close();
    });
    poll.start();
    clock.start();
    ShowEmailClients();

    QElapsedTimer anchor;
    anchor.start();
    const bool exported = runTool(QStringLiteral("mdb-export"), {file, "tblClients"});
    const double mdbExport = secondsOf(anchor);

    std::printf(
        "composition window, %d clients listed: shown after %.3f s; untick all %.3f s, "
        "tick all %.3f s (goal < 0.3 s each)\n",
        rows, shown, untick, tick);
    if (exported)
        std::printf(
            "anchor: mdb-export reads the same table in %.3f s; window opening / mdb-export = "
            "%.2f\n",
            mdbExport, shown / mdbExport);
    return rows == count ? 0 : 1;
}
