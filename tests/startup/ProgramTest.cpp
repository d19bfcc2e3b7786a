#include "DialogDriver.h"
#include "ProcessSignal.h"
#include "TempSetup.h"
#include "WaitUntil.h"

#include "platform/os/ActivationEndpoint.h"
#include "platform/os/InstanceRecord.h"
#include "platform/ui/MessageBoxes.h"
#include "startup/CheckPrevious.h"
#include "startup/Program.h"
#include "startup/uStartUp.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <cstring>
#include <future>

namespace {

// Counts main windows that were shown.
class ShowWatcher : public QObject {
public:
    ShowWatcher() { qApp->installEventFilter(this); }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }
    int mainWindowsShown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QMainWindow*>(watched) != nullptr) {
            ++mainWindowsShown;
        }
        return false;
    }
};

// Waits for `process` to end while this process goes on serving its own events; bounded.
bool finishWhileServing(QProcess& process, std::chrono::milliseconds limit) {
    return testsupport::waitUntil([&] { return process.state() == QProcess::NotRunning; }, limit);
}

TEST(Program, DatabaseNotOpenedEndsAfterTheMessageWithoutMainWindow) {
    TempSetup machine;
    machine.storeDbPath(machine.missingPath(QStringLiteral("gone.mdb")));
    ui::MessageBoxes::clearShown();
    ShowWatcher watcher;
    DialogDriver driver(DialogDriver::pressExit);
    EXPECT_EQ(RunProgram(), 0);
    ReleaseInstance();
    EXPECT_EQ(driver.shown(), 1);
    EXPECT_EQ(watcher.mainWindowsShown, 0);
    const auto boxes = ui::MessageBoxes::shown();
    ASSERT_EQ(boxes.size(), 1) << "the failure message is the only thing shown";
    EXPECT_TRUE(boxes[0].text.startsWith(QString::fromUtf8(kConnectFailureMessage)));
}

// The second start of this very test program, run by the test below.
TEST(SecondStart, DISABLED_RefusedChild) {
    EXPECT_TRUE(CheckPreviousInstance(ApplicationWindowHandle(), 1));
    ReleaseInstance();
}

TEST(SecondStart, RefusedStartBringsTheFirstForward) {
    ASSERT_FALSE(CheckPreviousInstance(ApplicationWindowHandle(), 1));
    QMainWindow window;
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());

    QProcess second;
    second.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=SecondStart.DISABLED_RefusedChild")});
    ASSERT_TRUE(finishWhileServing(second, std::chrono::seconds(30)));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
    EXPECT_FALSE(window.isMinimized()) << "the first instance was asked to come forward";

    os::InstanceValues values;
    ASSERT_TRUE(os::InstanceRecord::peek(os::recordNameFor(ProgramFilePath(), getuid()), &values));
    EXPECT_EQ(values.runCount, 1) << "the refused start changed nothing";
    EXPECT_EQ(values.windowHandle, ApplicationWindowHandle());
    ReleaseInstance();
}

// The file of the socket through which later starts reach the instance with `token`.
QString socketFileOf(qint32 token) {
    return QDir::temp().filePath(os::ActivationEndpoint::nameFor(token));
}

// Leaves a socket file at `path` with nobody listening, as a process killed outright does.
void leaveDeadSocket(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(static_cast<size_t>(name.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(SingleInstanceEndpoint, ASocketLeftByAKilledInstanceIsReplaced) {
    // A token no live process has: process ids stay below it.
    const qint32 token = 0x7ffffff0 - static_cast<qint32>(getpid() % 1000);
    const QString path = socketFileOf(token);
    QFile::remove(path);
    leaveDeadSocket(path);
    ASSERT_TRUE(QFileInfo::exists(path));

    int requests = 0;
    os::ActivationEndpoint endpoint(token, [&] { ++requests; });
    ASSERT_TRUE(endpoint.listening());
    // Asked from another thread while this one serves the endpoint.
    std::future<bool> answered = std::async(
        std::launch::async, [token] { return os::ActivationEndpoint::request(token, 2000); });
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        std::chrono::seconds(20)));
    EXPECT_TRUE(answered.get());
    EXPECT_EQ(requests, 1);
}

// The real program, on the offscreen platform, with a machine of the test's own.
class RealProgram : public ::testing::Test {
protected:
    void SetUp() override {
        machine.storeDbPath(machine.createDatabase(QStringLiteral("clients.mdb")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), machine.settingsFolder());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (QProcess* process : {&first, &second}) {
            process->setProcessEnvironment(environment);
        }
    }
    void TearDown() override {
        for (QProcess* process : {&first, &second}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    // True once the program answers through its endpoint, which its event loop serves.
    bool servingEvents(QProcess& process) {
        for (int tries = 0; tries < 300 && process.state() == QProcess::Running; ++tries) {
            if (os::ActivationEndpoint::request(static_cast<qint32>(process.processId()), 100)) {
                return true;
            }
            process.waitForFinished(50);
        }
        return false;
    }

    TempSetup machine;
    QProcess first;
    QProcess second;
    const QString program = QFileInfo(QStringLiteral(TESSALY_PROGRAM)).canonicalFilePath();
};

TEST_F(RealProgram, RunsItsEventLoopAndRefusesASecondStart) {
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(servingEvents(first)) << first.readAllStandardError().toStdString();

    os::InstanceValues values;
    ASSERT_TRUE(os::InstanceRecord::peek(os::recordNameFor(program, getuid()), &values));
    EXPECT_EQ(values.runCount, 1);
    EXPECT_EQ(values.windowHandle, static_cast<qint32>(first.processId()));

    second.start(program, {QStringLiteral("ignored"), QStringLiteral("arguments")});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardOutput(), QByteArray());
    EXPECT_EQ(first.state(), QProcess::Running) << "the first instance goes on";
    ASSERT_TRUE(os::InstanceRecord::peek(os::recordNameFor(program, getuid()), &values));
    EXPECT_EQ(values.runCount, 1);

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
}

TEST_F(RealProgram, EndingSignalsRemoveTheSingleInstanceSocket) {
    // Started as from a terminal: a shell's background job would inherit SIGINT ignored, and
    // a program leaves an ignored signal ignored.
    first.setChildProcessModifier([] {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            ::signal(signal, SIG_DFL);
        }
    });
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        first.start(program, {});
        ASSERT_TRUE(first.waitForStarted(10000));
        ASSERT_TRUE(servingEvents(first)) << first.readAllStandardError().toStdString();
        const QString socket = socketFileOf(static_cast<qint32>(first.processId()));
        ASSERT_TRUE(QFileInfo::exists(socket)) << socket.toStdString();

        ASSERT_TRUE(testsupport::signalProcess(first, signal)) << strsignal(signal);
        ASSERT_TRUE(first.waitForFinished(10000)) << strsignal(signal);
        EXPECT_EQ(first.exitStatus(), QProcess::CrashExit) << "the signal still ends it";
        EXPECT_FALSE(QFileInfo::exists(socket)) << strsignal(signal);
    }
}

}  // namespace
