#include "TempFolder.h"
#include "WaitUntil.h"
#include "WindowChecks.h"

#include "platform/ui/FileDialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using ui::FileDialogs;
using namespace std::chrono_literals;

QString fromPath(const std::filesystem::path& path) { return QString::fromStdString(path); }

// A session bus of the test's own, from a configuration that lists no services to start, so
// that no portal installed on the machine answers in place of the test's.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        const QString config = fromPath(folder_.file("bus.conf"));
        QFile file(config);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                       "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                       "busconfig.dtd\">\n<busconfig><type>session</type>"
                       "<listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                       "<policy context=\"default\"><allow send_destination=\"*\"/>"
                       "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy>"
                       "</busconfig>\n")
                       .arg(fromPath(folder_.file("bus")))
                       .toUtf8());
        file.close();
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (daemon_.waitForReadyRead(10000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateSessionBus() {
        daemon_.kill();
        daemon_.waitForFinished();
    }

    QString address() const { return address_; }

private:
    testsupport::TempFolder folder_;
    QProcess daemon_;
    QString address_;
};

// The fake file chooser portal of fake_file_chooser_portal.py on `bus`, of the interface's
// `version`: it writes each call to log() and answers what the test writes to answer().
class FakePortal {
public:
    explicit FakePortal(const PrivateSessionBus& bus, int version = 3) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        portal_.setProcessEnvironment(environment);
        portal_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        portal_.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TESSALY_FAKE_PORTAL), log(), answer(), QString::number(version)});
        ready_ = portal_.waitForReadyRead(10000) && portal_.readLine().startsWith("ready");
    }
    ~FakePortal() {
        portal_.kill();
        portal_.waitForFinished();
    }

    bool ready() const { return ready_; }
    QString log() const { return fromPath(folder_.file("calls.jsonl")); }
    QString answer() const { return fromPath(folder_.file("answer.json")); }

private:
    testsupport::TempFolder folder_;
    QProcess portal_;
    bool ready_ = false;
};

// Runs `action` on the modal window of type Window as soon as it is the active modal one,
// from inside its own event loop: looks every 10 ms, at most `looksLeft` times.
template <typename Window>
void whenShown(std::function<void(Window&)> action, int looksLeft = 1000) {
    QTimer::singleShot(looksLeft == 1000 ? 0 : 10, [action = std::move(action), looksLeft] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window && window->isVisible()) {
            action(*window);
        } else if (looksLeft > 1) {
            whenShown<Window>(action, looksLeft - 1);
        }
    });
}

// Types the file name `name` into Qt's own file dialog, which opens in the folder asked for,
// and presses Enter, as a person does; the dialog must be a real window titled `title`.
void typeIntoQtsDialog(const QString& title, const QString& fileName, bool* seen) {
    whenShown<QFileDialog>([=](QFileDialog& dialog) {
        // A desktop's dialog would leave this window off the screen.
        *seen = dialog.windowTitle() == title && !dialog.testAttribute(Qt::WA_DontShowOnScreen);
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return dialog.reject();
        name->clear();
        QTest::keyClicks(name, fileName);
        // Escape first closes the list of names the dialog suggests for what was typed.
        if (QWidget* suggestions = QApplication::activePopupWidget()) {
            QTest::keyClick(suggestions, Qt::Key_Escape);
        }
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// While it lives, a wait for the portal's answer that lasts 10 s is ended (as cancelled): an
// answer lost would otherwise keep the dialog waiting for ever.
class WaitLimit {
public:
    WaitLimit() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* wait = QApplication::activeModalWidget()) {
                reached_ = true;
                wait->close();
            }
        });
        timer_.start(10s);
    }
    bool reached() const { return reached_; }

private:
    QTimer timer_;
    bool reached_ = false;
};

// What the portal was asked, one JSON object a call.
QList<QJsonObject> portalCalls(const QString& log) {
    QFile file(log);
    QList<QJsonObject> calls;
    if (!file.open(QIODevice::ReadOnly)) return calls;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty()) calls.append(QJsonDocument::fromJson(line).object());
    }
    return calls;
}

std::string jsonText(const QJsonValue& value) {
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

void writeAnswer(const QString& file, const QJsonObject& answer) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

QJsonObject chosen(const QStringList& uris) {
    return {{"response", 0}, {"uris", QJsonArray::fromStringList(uris)}};
}

QJsonArray filter(const char* name, const QStringList& globs) {
    QJsonArray patterns;
    for (const QString& glob : globs) patterns.append(QJsonArray{0, glob});
    return QJsonArray{QString::fromUtf8(name), patterns};
}

// Run by ThroughTheDesktopsPortal on the bus its fake portal serves. Each row is one dialog
// a window shows; the portal answers what the row says, and the row checks what the portal
// was asked and what the window gets back.
TEST(DesktopFileDialogs, DISABLED_ChosenThroughThePortal) {
    FileDialogs::setScripted(false);
    const QString log = qEnvironmentVariable("TESSALY_TEST_PORTAL_LOG");
    const QString answer = qEnvironmentVariable("TESSALY_TEST_PORTAL_ANSWER");
    testsupport::TempFolder files;
    const QString folder = fromPath(files.path());
    const QString csv = QStringLiteral("CSV lists (*.csv);;All files (*)");
    const QJsonArray csvFilters{filter("CSV lists", {"*.[cC][sS][vV]"}),
                                filter("All files", {"*"})};
    QWidget window;  // the window a dialog belongs to
    window.setWindowTitle("Clients");
    window.show();
    const struct {
        const char* name;
        std::function<QStringList()> ask;
        QJsonObject answer;
        const char* method;
        const char* title;
        QJsonObject options;  // what the portal must have been asked, besides the token
        QStringList expected;
        QWidget* parent = nullptr;  // the window the dialog is asked from
    } rows[] = {
        {"one file to open, from a start folder, over a window; the portal's URI is decoded",
         [&] { return QStringList{FileDialogs::openFile(&window, "Import", csv, folder)}; },
         chosen({"file://" + folder + "/Kunden%20M%C3%BCller.csv"}),
         "OpenFile",
         "Import",
         {{"modal", true},
          {"multiple", false},
          {"directory", false},
          {"filters", csvFilters},
          {"current_folder", folder + QChar(0)}},
         {folder + "/Kunden Müller.csv"},
         &window},
        {"several files",
         [&] { return FileDialogs::openFiles(nullptr, "Attach", "All files (*)"); },
         chosen({"file:///srv/a.pdf", "file:///srv/b%23.txt"}),
         "OpenFile",
         "Attach",
         {{"multiple", true}, {"filters", QJsonArray{filter("All files", {"*"})}}},
         {"/srv/a.pdf", "/srv/b#.txt"}},
        {"a file to save, a name suggested; a filter of patterns alone is named by them",
         [&] { return QStringList{FileDialogs::saveFile(nullptr, "Export", "*.mdb", "c.mdb")}; },
         chosen({"file:///home/office/c.mdb"}),
         "SaveFile",
         "Export",
         {{"modal", true},
          {"current_name", "c.mdb"},
          {"filters", QJsonArray{filter("*.mdb", {"*.[mM][dD][bB]"})}}},
         {"/home/office/c.mdb"}},
        {"a file to save in a folder",
         [&] {
             return QStringList{
                 FileDialogs::saveFile(nullptr, "Report", csv, folder + "/report.csv")};
         },
         chosen({"file://" + folder + "/report.csv"}),
         "SaveFile",
         "Report",
         {{"current_name", "report.csv"}, {"current_folder", folder + QChar(0)}},
         {folder + "/report.csv"}},
        {"a folder",
         [&] { return QStringList{FileDialogs::existingFolder(nullptr, "Parts", folder)}; },
         chosen({"file://" + folder}),
         "OpenFile",
         "Parts",
         {{"directory", true}, {"current_folder", folder + QChar(0)}},
         {folder}},
        {"cancelled by the person",
         [&] { return QStringList{FileDialogs::openFile(nullptr, "Open", "*.mdb")}; },
         {{"response", 1}},
         "OpenFile",
         "Open",
         {},
         {QString()}},
        {"ended otherwise",
         [&] { return QStringList{FileDialogs::openFile(nullptr, "Open", "*.mdb")}; },
         {{"response", 2}},
         "OpenFile",
         "Open",
         {},
         {QString()}},
        {"a place that is no local file is no choice",
         [&] { return QStringList{FileDialogs::openFile(nullptr, "Open", "*.mdb")}; },
         chosen({"https://example.org/c.mdb"}),
         "OpenFile",
         "Open",
         {},
         {QString()}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeAnswer(answer, row.answer);
        const qsizetype before = portalCalls(log).size();
        WaitLimit limit;
        EXPECT_EQ(row.ask().join(u'\n').toStdString(), row.expected.join(u'\n').toStdString());
        EXPECT_FALSE(limit.reached()) << "the portal's answer never reached the dialog";
        const QList<QJsonObject> calls = portalCalls(log);
        ASSERT_EQ(calls.size(), before + 1) << "one call to the portal";
        const QJsonObject call = calls.last();
        EXPECT_EQ(call["method"].toString(), QString::fromLatin1(row.method));
        EXPECT_EQ(call["title"].toString(), QString::fromUtf8(row.title));
        // On X11 the portal is told the window's id, over which it places its dialog.
        const bool x11 = QGuiApplication::platformName() == "xcb";
        EXPECT_EQ(call["parent_window"].toString().toStdString(),
                  row.parent && x11
                      ? "x11:" + QString::number(row.parent->winId(), 16).toStdString()
                      : "");
        const QJsonObject options = call["options"].toObject();
        EXPECT_TRUE(options["handle_token"].toString().startsWith("tessaly"));
        for (auto option = row.options.begin(); option != row.options.end(); ++option) {
            EXPECT_EQ(jsonText(options[option.key()]), jsonText(option.value()))
                << option.key().toStdString();
        }
        if (QString::fromLatin1(row.method) == "SaveFile") {
            EXPECT_FALSE(options.contains("multiple")) << "not an option of SaveFile";
        }
    }

    // A name that names no file yet (a placeholder for each client's own file) is typed into
    // Qt's own dialog, which alone takes one; the portal is not asked.
    const qsizetype before = portalCalls(log).size();
    bool seen = false;
    typeIntoQtsDialog("Open", "[ID].pdf", &seen);
    EXPECT_EQ(FileDialogs::openFileOrName(nullptr, "Open", QString(), folder).toStdString(),
              (folder + "/[ID].pdf").toStdString());
    EXPECT_TRUE(seen);
    EXPECT_EQ(portalCalls(log).size(), before);
}

// Run by QtsOwnDialogWithoutAPortal wherever no portal answers: each dialog is Qt's own
// window, answered with keys.
TEST(DesktopFileDialogs, DISABLED_QtsOwnDialogAnsweredByKeys) {
    FileDialogs::setScripted(false);
    testsupport::TempFolder files;
    const QString folder = fromPath(files.path());
    const QString existing = folder + "/clients.csv";
    QFile(existing).open(QIODevice::WriteOnly);

    bool seen = false;
    typeIntoQtsDialog("Import", "clients.csv", &seen);
    EXPECT_EQ(FileDialogs::openFile(nullptr, "Import", "CSV lists (*.csv)", folder).toStdString(),
              existing.toStdString());
    EXPECT_TRUE(seen) << "Qt's dialog, with the title asked for";

    // Replacing a file is asked first; Y answers Yes.
    seen = false;
    QString question;
    typeIntoQtsDialog("Export", "clients.csv", &seen);
    whenShown<QMessageBox>([&](QMessageBox& box) {
        question = box.text();
        QTest::keyClick(&box, Qt::Key_Y);
    });
    EXPECT_EQ(FileDialogs::saveFile(nullptr, "Export", "CSV lists (*.csv)", folder).toStdString(),
              existing.toStdString());
    EXPECT_TRUE(seen);
    EXPECT_TRUE(question.contains("clients.csv")) << question.toStdString();

    // Escape cancels.
    whenShown<QFileDialog>([](QFileDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(FileDialogs::openFile(nullptr, "Open", "*.mdb", folder).toStdString(), "");
}

// Run by FoldersFromAPortalTooOldForThem: the folder dialog is Qt's own, answered with keys,
// and the portal, which would offer files only, is not asked.
TEST(DesktopFileDialogs, DISABLED_FolderInQtsOwnDialog) {
    FileDialogs::setScripted(false);
    testsupport::TempFolder files;
    const QString folder = fromPath(files.path());
    ASSERT_TRUE(QDir(folder).mkdir("parts"));
    bool seen = false;
    typeIntoQtsDialog("Parts", "parts", &seen);
    EXPECT_EQ(FileDialogs::existingFolder(nullptr, "Parts", folder).toStdString(),
              (folder + "/parts").toStdString());
    EXPECT_TRUE(seen) << "Qt's dialog, with the title asked for";
    EXPECT_EQ(portalCalls(qEnvironmentVariable("TESSALY_TEST_PORTAL_LOG")).size(), 0);
}

TEST(DesktopFileDialogs, FoldersFromAPortalTooOldForThem) {
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    FakePortal portal(bus, 2);  // folders came with version 3
    ASSERT_TRUE(portal.ready()) << "the fake portal did not start";
    QString output;
    EXPECT_EQ(testsupport::runThisProgram("DesktopFileDialogs.DISABLED_FolderInQtsOwnDialog",
                                          {"DBUS_SESSION_BUS_ADDRESS=" + bus.address(),
                                           "TESSALY_TEST_PORTAL_LOG=" + portal.log()},
                                          &output),
              0)
        << output.toStdString();
}

// Run by APortalThatEndsMidDialog: the portal takes the request, then leaves the bus without
// an answer; the dialog ends as cancelled instead of waiting for ever.
TEST(DesktopFileDialogs, DISABLED_EndedPortalCountsAsCancelled) {
    FileDialogs::setScripted(false);
    writeAnswer(qEnvironmentVariable("TESSALY_TEST_PORTAL_ANSWER"), {{"end", true}});
    WaitLimit limit;
    EXPECT_EQ(FileDialogs::openFile(nullptr, "Open", "*.mdb").toStdString(), "");
    EXPECT_FALSE(limit.reached()) << "the dialog waited on after the portal had gone";
    EXPECT_EQ(portalCalls(qEnvironmentVariable("TESSALY_TEST_PORTAL_LOG")).size(), 1);
}

TEST(DesktopFileDialogs, APortalThatEndsMidDialog) {
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    FakePortal portal(bus);
    ASSERT_TRUE(portal.ready()) << "the fake portal did not start";
    QString output;
    EXPECT_EQ(
        testsupport::runThisProgram(
            "DesktopFileDialogs.DISABLED_EndedPortalCountsAsCancelled",
            {"DBUS_SESSION_BUS_ADDRESS=" + bus.address(), "TESSALY_TEST_PORTAL_LOG=" + portal.log(),
             "TESSALY_TEST_PORTAL_ANSWER=" + portal.answer()},
            &output),
        0)
        << output.toStdString();
}

// A click as the X server delivers it, at the middle of `widget` (a click made by QTest would
// pass any modal window by).
void clickOnTheDisplay(const QWidget& widget) {
    const QPoint at = widget.mapToGlobal(widget.rect().center());
    QProcess::execute(
        "xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// Run by TheWindowWaitsForThePortalsDialog on a display: while the portal's dialog is open,
// the window it was asked from takes no clicks, as under any modal dialog (a second click on
// Import would open a second dialog); afterwards it takes them again.
TEST(DesktopFileDialogs, DISABLED_WindowTakesNoClicksMeanwhile) {
    FileDialogs::setScripted(false);
    QWidget window;
    window.resize(300, 200);
    window.show();
    QPushButton import("Import", &window);
    import.setGeometry(20, 20, 120, 40);
    import.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    QObject::connect(&import, &QPushButton::clicked, [&] { ++clicks; });
    writeAnswer(qEnvironmentVariable("TESSALY_TEST_PORTAL_ANSWER"),
                {{"response", 0}, {"uris", QJsonArray{"file:///srv/c.csv"}}, {"after_ms", 1000}});
    QTimer::singleShot(300, [&] { clickOnTheDisplay(import); });
    WaitLimit limit;
    EXPECT_EQ(FileDialogs::openFile(&window, "Import", "*.csv").toStdString(), "/srv/c.csv");
    EXPECT_EQ(clicks, 0) << "a click went to the window under the portal's dialog";
    clickOnTheDisplay(import);
    EXPECT_TRUE(testsupport::waitUntil([&] { return clicks == 1; }, 5s))
        << "the window takes clicks again once the dialog is over";
}

TEST(DesktopFileDialogs, TheWindowWaitsForThePortalsDialog) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "needs clicks from an X server: display.* runs it on Xvfb";
    }
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    FakePortal portal(bus);
    ASSERT_TRUE(portal.ready()) << "the fake portal did not start";
    QString output;
    EXPECT_EQ(
        testsupport::runThisProgram("DesktopFileDialogs.DISABLED_WindowTakesNoClicksMeanwhile",
                                    {"DBUS_SESSION_BUS_ADDRESS=" + bus.address(),
                                     "TESSALY_TEST_PORTAL_ANSWER=" + portal.answer()},
                                    &output),
        0)
        << output.toStdString();
}

TEST(DesktopFileDialogs, ThroughTheDesktopsPortal) {
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    FakePortal portal(bus);
    ASSERT_TRUE(portal.ready()) << "the fake portal did not start";
    QString output;
    EXPECT_EQ(testsupport::runThisProgram("DesktopFileDialogs.DISABLED_ChosenThroughThePortal",
                                          {"DBUS_SESSION_BUS_ADDRESS=" + bus.address(),
                                           "TESSALY_TEST_PORTAL_LOG=" + portal.log(),
                                           "TESSALY_TEST_PORTAL_ANSWER=" + portal.answer()},
                                          &output),
              0)
        << output.toStdString();
}

TEST(DesktopFileDialogs, QtsOwnDialogWithoutAPortal) {
    testsupport::TempFolder nowhere;
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    const struct {
        const char* name;
        QString address;
    } desktops[] = {
        {"no session bus (a job, or a user without a desktop session)",
         "unix:path=" + fromPath(nowhere.file("no-bus"))},
        {"a session bus without a portal", bus.address()},
    };
    for (const auto& desktop : desktops) {
        QString output;
        EXPECT_EQ(
            testsupport::runThisProgram("DesktopFileDialogs.DISABLED_QtsOwnDialogAnsweredByKeys",
                                        {"DBUS_SESSION_BUS_ADDRESS=" + desktop.address}, &output),
            0)
            << desktop.name << "\n"
            << output.toStdString();
    }
}

}  // namespace
