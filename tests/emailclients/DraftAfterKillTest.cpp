// The real program on a virtual display of its own (Xvfb), driven with real keys (xdotool) as
// a person would: the composition window's draft survives the program being killed outright
// (SIGKILL while the mailing is half written, then started again), and the window's keys do
// what they say (Tab, Space, Ctrl+Tab, Ctrl+Return) with a real SMTP peer receiving.

#include "BulkTestKit.h"
#include "ProcessSignal.h"
#include "VirtualDisplay.h"
#include "WaitUntil.h"
#include "mail/ComposeDraft.h"
#include "platform/os/MachineSettings.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

namespace {

using namespace std::chrono_literals;

class DraftAfterKill : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString database = dir.filePath("clients.mdb");
        file.emplace(testsupport::ScratchDatabase::at(database, {{"Anna", "anna@example.com"}}));
        file->addSetupRow(bulktest::loopbackSetup());
        QDir().mkpath(dir.filePath("xdg"));
        bulktest::useMachineSettings(dir.filePath("xdg"), "127.0.0.1");
        ASSERT_TRUE(os::MachineSettings::setDbPath(database));

        QString error;
        ASSERT_TRUE(display.start(&error)) << error.toStdString();
        environment = display.environmentFor(QProcessEnvironment::systemEnvironment());
        environment.insert("XDG_CONFIG_DIRS", dir.filePath("xdg"));
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        environment.insert("XDG_STATE_HOME", dir.filePath("state"));
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }

    QString draftPath() const { return dir.filePath("state/tessaly/draft.json"); }

    QByteArray xdotool(const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start("xdotool", arguments);
        if (!tool.waitForFinished(10000)) return {};
        return tool.readAllStandardOutput();
    }

    // The id of the program's visible window titled exactly `title`, waited for (bounded).
    QString window(const QString& title) {
        QString found;
        testsupport::waitUntil(
            [&] {
                const QList<QByteArray> ids =
                    xdotool({"search", "--onlyvisible", "--pid",
                             QString::number(program.processId()), "--name", "."})
                        .split('\n');
                for (const QByteArray& id : ids) {
                    if (!id.isEmpty() && xdotool({"getwindowname", id}).trimmed() == title.toUtf8())
                        found = QString::fromLatin1(id);
                }
                return !found.isEmpty();
            },
            30s);
        return found;
    }

    // Keys to the window titled `title`, once it shows and has had a moment to paint.
    void keys(const QString& title, const QStringList& keys) {
        const QString id = window(title);
        ASSERT_FALSE(id.isEmpty())
            << "no window " << title.toStdString() << "; the program "
            << (program.state() == QProcess::Running ? "runs" : "ended") << " and said:\n"
            << program.readAllStandardError().toStdString() << display.describe().toStdString();
        testsupport::waitUntil([] { return false; }, 500ms);
        xdotool({"windowfocus", "--sync", id});
        for (const QString& key : keys) {
            xdotool({"key", "--clearmodifiers", key});
            testsupport::waitUntil([] { return false; }, 200ms);
        }
    }

    void typeText(const QString& text) { xdotool({"type", "--delay", "30", text}); }

    void start() {
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TESSALY_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    // Main window, then "&Email" > "E&mail Clients".
    void openCompositionWindow() { keys("Tessaly v 1.0", {"alt+e", "m"}); }

    void killProgram() {
        ASSERT_TRUE(testsupport::signalProcess(program, SIGKILL))
            << "the program had already ended: " << program.readAllStandardError().toStdString();
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    }

    bool draftHolds(const QString& subject) {
        return testsupport::waitUntil(
            [&] {
                const auto kept = mail::DraftStore(draftPath()).load();
                return kept && kept->subject == subject;
            },
            20s);
    }

    QTemporaryDir dir;
    std::optional<testsupport::ScratchDatabase> file;
    testsupport::VirtualDisplay display;
    QProcess program;
    QProcessEnvironment environment;
};

// Typed, killed, started again: the question comes; Yes brings the mailing back (what is
// typed next extends the restored subject), No drops it (the window starts empty).
TEST_F(DraftAfterKill, TheDraftIsOfferedAgainAfterSigkillYesRestoresNoDiscards) {
    start();
    openCompositionWindow();
    ASSERT_FALSE(window("Email Clients").isEmpty());
    typeText("Neue Preise ab Januar");
    ASSERT_TRUE(draftHolds("Neue Preise ab Januar"));
    killProgram();

    start();
    openCompositionWindow();
    keys("Confirm", {"y"});             // "Continue the unsent mailing of ...?"
    keys("Email Clients", {"exclam"});  // typed at the end of the subject put back
    EXPECT_TRUE(draftHolds("Neue Preise ab Januar!"));
    killProgram();

    start();
    openCompositionWindow();
    keys("Confirm", {"n"});
    EXPECT_TRUE(testsupport::waitUntil([&] { return !QFile::exists(draftPath()); }, 20s));
    keys("Email Clients", {"x"});
    EXPECT_TRUE(draftHolds("x"));
    killProgram();
}

// The composition window as a person's keyboard meets it: after the subject, Tab reaches the
// attach button, which Space opens; Ctrl+Tab goes to the body, and Ctrl+Return there sends
// the mailing as the File menu's Send does.
class CompositionKeys : public DraftAfterKill {};

TEST_F(CompositionKeys, TabReachesTheAttachButtonAndCtrlReturnSendsFromTheBody) {
    bulktest::BulkPeer peer;
    QString error;
    ASSERT_TRUE(peer.start(&error)) << error.toStdString();
    file->changeFirstSetupRow("Port", QString::number(peer.port()));
    start();
    openCompositionWindow();
    ASSERT_FALSE(window("Email Clients").isEmpty());
    typeText("News");
    keys("Email Clients", {"Tab", "space"});
    ASSERT_FALSE(window("Open").isEmpty()) << "Space after Tab from the subject opens no dialog";
    keys("Open", {"Escape"});
    keys("Email Clients", {"ctrl+Tab", "ctrl+Tab"});
    typeText("Dear [FULLNAME],");
    keys("Email Clients", {"ctrl+Return"});
    keys("Confirm", {"y"});  // "Send "News" to 1 clients?"
    ASSERT_TRUE(testsupport::waitUntil([&] { return peer.messageCount() == 1; }, 30s));
    const bulktest::BulkPeer::Message sent = peer.messages().value(0);
    EXPECT_EQ(sent.rcptTos, QStringList{"anna@example.com"});
    EXPECT_EQ(sent.mime["subject"].toString(), "News");
    EXPECT_EQ(QString::fromUtf8(bulktest::partContent(sent.mime, 0)).trimmed(), "Dear Anna,");
    keys("Information", {"Return"});  // "Email successful"
    killProgram();
}

}  // namespace
