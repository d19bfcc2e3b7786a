// 10,000 small messages sent through the composition window (offscreen, with its status
// lines, progress and event handling during the run) to Postfix's smtp-sink, and
// smtp-source sending as many messages of the same size over one connection to the same
// sink, measured in the same run. usage: send_run_window_send_bench TESSALY_DB [COUNT]

#include "BenchSupport.h"

#include "forms/EmailClients.h"
#include "forms/Main.h"
#include "mail/MailSettings.h"
#include "mail/MessageAssembly.h"
#include "mail/SendRun.h"
#include "platform/db/ConnectionText.h"
#include "platform/ui/MessageBoxes.h"

#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// smtp-sink on `port`; waits (at most ~10 s) until it takes connections.
bool startSink(QProcess& sink, int port) {
    // As root smtp-sink must be told whom to become; an ordinary user cannot become anyone.
    QStringList arguments;
    if (::geteuid() == 0) arguments = {"-u", "nobody"};
    arguments << QStringLiteral("127.0.0.1:%1").arg(port) << "64";
    sink.start(QStringLiteral("smtp-sink"), arguments);
    for (int i = 0; i < 200; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (probe.waitForConnected(100)) return true;
        QThread::msleep(50);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TESSALY_DB [COUNT]\n", argv[0]);
        return 2;
    }
    const QString tessalyDb = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int port = freePort();
    QProcess sink;
    if (!startSink(sink, port)) {
        std::fprintf(stderr, "smtp-sink did not start (Debian package postfix)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("clients.mdb"));
    const QByteArray setup =
        QStringLiteral(
            R"({"SMTP":"127.0.0.1","Port":"%1","Type":"None","FromEmail":"bench@example.com","SSL":0})")
            .arg(port)
            .toUtf8() +
        "\n";
    if (!runTool(tessalyDb, {"create", file}) ||
        !runTool(tessalyDb, {"populate", file, QString::number(count)}) ||
        !runTool(tessalyDb, {"insert", file, "tblSetup"}, setup)) {
        std::fprintf(stderr, "could not make the database\n");
        return 1;
    }

    TfrmMain main;
    main.con.setConnectionString(db::connectionTextFor(file));
    main.con.open();
    mail::LoadMailSettings(main.qrSetup);
    ui::MessageBoxes::setScripted(true);  // "Email successful" is recorded, not waited on

    // The reachability check is left out: it is the same two echoes whatever the run's size.
    TfrmEmailClients window(main.con, main.Img, [] { return true; });
    window.show();
    window.dbeSubject->setText(QStringLiteral("Benchmark"));
    window.Memo1->setPlainText(
        QStringLiteral("Dear [FULLNAME],\n\nthis is the news of [DATE] at [TIME].\n\nRegards\n"));
    QApplication::processEvents();

    // The size of one message as it goes out, for smtp-source.
    const mail::RecipientRow& first = window.recipients.rows().value(0);
    mail::SmtpMailTransport probe;
    const mail::SendRunFields fields{window.dbeServer->text(),
                                     window.dbeFrom->text(),
                                     window.dbeSubject->text(),
                                     window.Memo1->toPlainText(),
                                     {}};
    mail::PrepareRunMessage(probe, fields);
    mail::AssembleClientMessage(
        probe, fields, first.fullName, first.email, [] { return QDateTime::currentDateTime(); },
        mail::SeparatorsOf(QLocale::system()));
    const qsizetype size = qsizetype(probe.message().render().size());

    QElapsedTimer ours;
    ours.start();
    window.Sendemail1Click();
    const double windowSeconds = secondsOf(ours);
    const QStringList boxes = [] {
        QStringList texts;
        for (const ui::ShownBox& box : ui::MessageBoxes::shown()) texts.append(box.text);
        return texts;
    }();
    const int sentLines =
        int(window.dbeStatus->toPlainText().count(QStringLiteral("Email successfully sent: ")));

    QElapsedTimer theirs;
    theirs.start();
    const bool anchored =
        runTool(QStringLiteral("smtp-source"),
                {"-d", "-s", "1", "-m", QString::number(count), "-l", QString::number(size),
                 QStringLiteral("127.0.0.1:%1").arg(port)});
    const double sourceSeconds = secondsOf(theirs);
    sink.kill();
    sink.waitForFinished();

    std::printf(
        "composition window: %d messages of %lld bytes in %.2f s (%.0f msg/s), %d success lines, "
        "boxes: %s\n",
        count, static_cast<long long>(size), windowSeconds, count / windowSeconds, sentLines,
        boxes.join(QStringLiteral(" | ")).toUtf8().constData());
    if (!anchored) {
        std::fprintf(stderr, "smtp-source failed\n");
        return 1;
    }
    std::printf("smtp-source: %d messages of %lld bytes in %.2f s (%.0f msg/s)\n", count,
                static_cast<long long>(size), sourceSeconds, count / sourceSeconds);
    std::printf("ratio window/smtp-source: %.2f (goal >= 0.8)\n", sourceSeconds / windowSeconds);
    return sentLines == count &&
                   boxes == QStringList{QString::fromLatin1(mail::kEmailSuccessfulMessage)}
               ? 0
               : 1;
}
