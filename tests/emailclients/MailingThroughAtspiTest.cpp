// A whole mailing done through the accessibility tree, as a person with a screen reader does
// it: the real program on a virtual display, on a private session bus with the accessibility
// bus (at-spi-bus-launcher, at-spi2-registryd), driven only through AT-SPI by
// atspi_mailing.py (pyatspi), against a real SMTP peer on loopback that takes a second per
// message, so that Stop lands in the middle of the run. What the peer received and what the
// windows said through the tree are checked here.

#include "BulkTestKit.h"
#include "ProcessSignal.h"
#include "VirtualDisplay.h"
#include "mail/Mailing.h"
#include "mail/SendRun.h"
#include "platform/os/MachineSettings.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString kSubject = QStringLiteral("Winter prices");
const QString kBody = QStringLiteral("Dear [FULLNAME], our winter prices are out.");
const QString kUnticked = QStringLiteral("bert@example.com");
const QString kRefused = QStringLiteral("emil@example.com");
const QString kStatusBox = QStringLiteral("Sending Status");

const QList<testsupport::Client> kClients = {
    {"Anna Berg", "anna@example.com"}, {"Bert Cole", "bert@example.com"},
    {"Cora Dahl", "cora@example.com"}, {"Dora Eck", "dora@example.com"},
    {"Emil Fink", "emil@example.com"}, {"Fritz Gross", "fritz@example.com"}};

// What the test needs besides the build, with the Debian package that brings it.
QString missingProgram() {
    const std::pair<QString, QString> needed[] = {
        {QStringLiteral("Xvfb"), QStringLiteral("xvfb")},
        {QStringLiteral("dbus-run-session"), QStringLiteral("dbus-bin")},
        {QStringLiteral("/usr/libexec/at-spi-bus-launcher"), QStringLiteral("at-spi2-core")},
        {QStringLiteral("/usr/libexec/at-spi2-registryd"), QStringLiteral("at-spi2-core")}};
    for (const auto& [program, package] : needed) {
        const bool found = program.startsWith(QLatin1Char('/'))
                               ? QFileInfo(program).isExecutable()
                               : !QStandardPaths::findExecutable(program).isEmpty();
        if (!found) return program + QStringLiteral(" (Debian package ") + package + ")";
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {"-c", "import pyatspi"});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QStringLiteral("Python's pyatspi (Debian package python3-pyatspi)");
    return {};
}

QStringList linesOf(const QString& text) {
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

class MailingThroughAtspi : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QString missing = missingProgram(); !missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(peer.start(&error)) << error.toStdString();
        testsupport::SetupRow setup = bulktest::loopbackSetup();
        setup.Port = QString::number(peer.port());
        const QString database = dir.filePath("clients.mdb");
        testsupport::ScratchDatabase::at(database, kClients).addSetupRow(setup);
        QDir().mkpath(dir.filePath("xdg"));
        bulktest::useMachineSettings(dir.filePath("xdg"), "127.0.0.1");
        ASSERT_TRUE(os::MachineSettings::setDbPath(database));
        ASSERT_TRUE(display.start(&error)) << error.toStdString();
    }

    void TearDown() override {
        // The driver runs in a process group of its own, with the session bus and the program
        // it started: a driver that outlived its time takes them with it.
        if (testsupport::signalProcessGroup(driver, SIGKILL)) driver.waitForFinished(10000);
    }

    // Runs the whole mailing through the tree; the driver's findings, or a failure naming
    // the step that could not be done.
    QJsonObject mailThroughTheTree() {
        QProcessEnvironment environment =
            display.environmentFor(QProcessEnvironment::systemEnvironment());
        environment.insert("XDG_CONFIG_DIRS", dir.filePath("xdg"));
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        environment.insert("XDG_STATE_HOME", dir.filePath("state"));
        environment.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        QDir().mkpath(dir.filePath("runtime"));
        QFile::setPermissions(dir.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        environment.remove("AT_SPI_BUS_ADDRESS");
        // The controls are found by their English names.
        environment.insert("LANG", "C.UTF-8");
        environment.insert("LC_ALL", "C.UTF-8");
        environment.remove("LANGUAGE");
        driver.setProcessEnvironment(environment);
        driver.setChildProcessModifier([] { ::setsid(); });
        const QString result = dir.filePath("result.json");
        driver.start(QStringLiteral("dbus-run-session"),
                     {"--", "/usr/bin/python3", QStringLiteral(ATSPI_DRIVER), "--program",
                      QStringLiteral(TESSALY_PROGRAM), "--out", result, "--subject", kSubject,
                      "--body", kBody, "--untick", kUnticked});
        EXPECT_TRUE(driver.waitForStarted(10000));
        const bool ended = driver.waitForFinished(240000);
        const QString said = QString::fromUtf8(driver.readAllStandardError());
        EXPECT_TRUE(ended) << "the driver did not end within 240 s:\n" << said.toStdString();
        EXPECT_EQ(driver.exitCode(), 0) << said.toStdString();
        QFile file(result);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << said.toStdString();
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QTemporaryDir dir;
    bulktest::BulkPeer peer{{"--delay-data", "1", "--refuse", kRefused}};
    testsupport::VirtualDisplay display;
    QProcess driver;
};

// Write, untick, send, Stop, read the run report, send to the rest, read the failed-address
// report: every step through the tree; the status box's lines come as polite announcements.
TEST_F(MailingThroughAtspi, AWholeMailingIsDoneAndHeardThroughTheAccessibilityTree) {
    const QJsonObject seen = mailThroughTheTree();
    ASSERT_FALSE(HasFatalFailure());

    // The untick reached the list, and the list tells each row's tick.
    EXPECT_EQ(seen["ticked_label"].toString(), "5 of 6 ticked");
    for (const testsupport::Client& c : kClients)
        EXPECT_EQ(seen["ticks"][c.email].toBool(), c.email != kUnticked) << c.email.toStdString();

    // The boxes, in order, each read through the tree and answered there.
    const QJsonArray boxes = seen["boxes"].toArray();
    const QStringList expectedBoxes = {
        mail::SendQuestion(kSubject, 5), QString::fromLatin1(mail::kStoppedMessage),
        mail::SendQuestion(kSubject, 3), QString::fromLatin1(mail::kSomeFailedQuestion)};
    ASSERT_EQ(boxes.size(), expectedBoxes.size()) << QJsonDocument(boxes).toJson().toStdString();
    for (int i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i]["text"].toString(), expectedBoxes[i]);

    // What the peer took: each ticked client once, alone, except the refused one; never the
    // unticked one; the mailing as written, filled for its client.
    const QList<bulktest::BulkPeer::Message> received = peer.messages();
    QStringList receivedBy;
    for (const bulktest::BulkPeer::Message& m : received) {
        ASSERT_EQ(m.rcptTos.size(), 1);
        receivedBy.append(m.rcptTos.first());
        EXPECT_EQ(m.mime["subject"].toString(), kSubject);
    }
    EXPECT_EQ(QSet<QString>(receivedBy.begin(), receivedBy.end()),
              QSet<QString>({"anna@example.com", "cora@example.com", "dora@example.com",
                             "fritz@example.com"}));
    EXPECT_EQ(receivedBy.size(), 4) << receivedBy.join(", ").toStdString();
    ASSERT_FALSE(received.isEmpty());
    EXPECT_EQ(QString::fromUtf8(bulktest::partContent(received.first().mime, 0)).trimmed(),
              "Dear Anna Berg, our winter prices are out.");

    // Stop ended the first run early, and its report says who got the mailing and who not.
    const QJsonObject report = seen["run_report"].toObject();
    const QJsonObject lists = report["lists"].toObject();
    const QStringList sent = linesOf(lists["Sent"]["text"].toString());
    const QStringList notTried = linesOf(lists["Not tried"]["text"].toString());
    EXPECT_TRUE(report["end"].toString().startsWith("Sending was stopped."))
        << report["end"].toString().toStdString();
    EXPECT_FALSE(sent.isEmpty());
    EXPECT_LT(sent.size(), 5) << "Stop did not end the run early";
    EXPECT_EQ(sent, receivedBy.mid(0, sent.size()));
    EXPECT_EQ(sent + notTried, QStringList({"anna@example.com", "cora@example.com",
                                            "dora@example.com", kRefused, "fritz@example.com"}));
    EXPECT_EQ(lists["Sent"]["title"].toString(), QStringLiteral("Sent (%1)").arg(sent.size()));
    EXPECT_EQ(lists["Failed"]["text"].toString(), "");
    EXPECT_EQ(lists["Unknown"]["text"].toString(), "");
    EXPECT_EQ(seen["ticked_label_again"].toString(),
              QStringLiteral("%1 of 6 ticked").arg(notTried.size()));

    // The failed-address report names the refused client with the server's reason.
    EXPECT_EQ(seen["failed_report"].toString(), kRefused + " (5.1.1 Mailbox unavailable)");

    // Every line of the status box was announced politely by the status box itself, in the
    // order the lines came; the status box never took the focus to be heard.
    const QJsonArray heard = seen["announcements"].toArray();
    QStringList announced;
    for (int i = 0; i < seen["heard_when_read"].toInt(); ++i) {
        const QJsonValue a = heard[i];
        EXPECT_EQ(a["politeness"].toInt(), 1) << a["text"].toString().toStdString();
        EXPECT_EQ(a["role"].toString(), "text");
        EXPECT_EQ(a["name"].toString(), kStatusBox);
        announced += linesOf(a["text"].toString());
    }
    QStringList shownNewestFirst = linesOf(seen["status_box"].toString());
    const QStringList shown(shownNewestFirst.crbegin(), shownNewestFirst.crend());
    EXPECT_EQ(announced, shown);
    EXPECT_TRUE(announced.contains("Email successfully sent: anna@example.com (1 of 5)"))
        << announced.join(" | ").toStdString();
    EXPECT_TRUE(announced.contains("Stopping after the message in flight"));
    EXPECT_FALSE(seen["focused"].toArray().contains(kStatusBox));

    EXPECT_EQ(seen["exit_code"].toInt(-1), 0);
}

}  // namespace
