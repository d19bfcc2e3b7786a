// The test message of the settings window, sent to real SMTP peers on loopback.
#include "SettingsWindowFixture.h"

#include "NetworkNamespace.h"
#include "PeerProcess.h"
#include "TestPki.h"
#include "WaitUntil.h"
#include "WindowChecks.h"

#include "platform/dbui/DbCheckBox.h"
#include "platform/dbui/DbComboBox.h"
#include "platform/dbui/DbEdit.h"
#include "platform/net/SmtpClient.h"
#include "platform/ui/HourglassCursor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>

namespace {

using testsupport::SetupRow;

const QString kRecipient = "someone@example.com";
const QString kNoInternet = "The system could not connect to the internet.";
const QString kNoActiveInternet = "There is no active internet connection";
const QString kEnterServer =
    "Enter your email server settings\r(Check SMTP settings in Microsoft Outlook)";
const QString kEnterSender = "Enter the address to email from";
const QString kBadAddress = "The email address is not in the correct format";
const QString kSent = "The test email has been sent";
const QString kCouldNotSend = "The test email could not be sent. Error: ";
const QString kSendingFailed = "An exception has occured during the sending of the email: ";
const QString kTimedOut =
    "The connection has timed out, please check your firewall settings to ensure the smtp port "
    "is open, and check your smtp settings are correct.";

// What the aiosmtpd peer recorded of one message.
struct Received {
    QJsonObject envelope;  // mail_from, rcpt_tos, authenticated, tls
    QJsonObject summary;   // Python's reading of the message
    QJsonArray logins;     // one entry per AUTH attempt
};

// The aiosmtpd peer in a folder of its own; plain or with implicit TLS.
class RecordingPeer {
public:
    explicit RecordingPeer(bool implicitTls = false, const QString& user = "mailuser",
                           const QString& password = "mail pass",
                           const QString& address = "127.0.0.1") {
        QStringList arguments{"--out",      dir_.path(), "--user", user,
                              "--password", password,    "--bind", address};
        if (implicitTls) {
            const testpeers::TestPki& pki = testpeers::TestPki::get();
            arguments << "--implicit-tls" << pki.serverCertificate << pki.serverKey;
            net::SmtpClient::addTrustedCaFile(pki.caCertificate);
        }
        process_ = std::make_unique<testpeers::PeerProcess>("aiosmtpd_peer.py", arguments);
        QString error;
        started_ = process_->start(&error);
        EXPECT_TRUE(started_) << error.toStdString();
    }

    QString port() const { return QString::number(process_->port()); }

    QStringList messageFiles() const {
        return QDir(dir_.path()).entryList({"*.eml"}, QDir::Files, QDir::Name);
    }

    Received only() const {
        Received r;
        const QStringList files = messageFiles();
        EXPECT_EQ(files.size(), 1);
        if (files.size() != 1) return r;
        const QString base = dir_.filePath(files[0].chopped(4));
        r.envelope = readJson(base + ".json").object();
        r.summary = testpeers::mimeSummary(base + ".eml");
        QFile auth(dir_.filePath("auth.jsonl"));
        if (auth.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : auth.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    r.logins.append(QJsonDocument::fromJson(line).object());
        }
        return r;
    }

private:
    static QJsonDocument readJson(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll());
    }

    QTemporaryDir dir_;
    std::unique_ptr<testpeers::PeerProcess> process_;
    bool started_ = false;
};

// A loopback port whose listen queue is full, so that a connection attempt is never
// answered and runs into the client's time limit.
class UnansweredPort {
public:
    UnansweredPort() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        listen(listener_, 0);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        for (int& filler : fillers_) {
            filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
    }
    ~UnansweredPort() {
        for (int filler : fillers_) close(filler);
        close(listener_);
    }
    QString port() const { return QString::number(port_); }

private:
    int listener_ = -1;
    int fillers_[3] = {-1, -1, -1};
    int port_ = 0;
};

// Answers real (unscripted) message boxes with OK as they appear, noting for each whether
// the hourglass showed while it was up. Looks a bounded number of times.
class BoxWatcher : public QObject {
public:
    BoxWatcher() {
        QTimer::singleShot(0, this, [this] { look(); });
    }

    QList<std::pair<QString, bool>> seen;  // text, hourglass on

private:
    void look() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.append({box->text(), ui::HourglassCursor::active()});
            box->accept();
        }
        if (++looks_ < 2000) QTimer::singleShot(5, this, [this] { look(); });
    }

    int looks_ = 0;
};

struct Settings {
    QString server = "127.0.0.1";
    bool secure = false;
    QString port = {};
    QString type = "None";
    QString user = {};
    QString password = {};
    QString sender = "tester@example.org";
};

class TestMessage : public SettingsWindowTest {
protected:
    // Opens the window on a stored record and types `s` into it, unsaved.
    TfrmSetUp& windowWith(const Settings& s) {
        file.addSetupRow({"stored.example", "1", "None", {}, {}, "stored@example.org", 0});
        TfrmSetUp& w = openWindow();
        replace(w.txtSMTP, s.server);
        replace(w.txtPort, s.port);
        replace(w.txtType->lineEdit(), s.type);
        replace(w.txtAcct, s.user);
        replace(w.txtPwd, s.password);
        replace(w.txtEmaiLAddy, s.sender);
        if (s.secure) w.cbSSL->click();
        w.SMTP.client().setConnectTimeoutMs(2000);
        w.SMTP.client().setReplyTimeoutMs(10000);
        return w;
    }

    static void replace(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    // Clicks the test button with the prompt answered as given.
    PromptAnswer* runTest(TfrmSetUp& w, PromptAnswer::Action action,
                          const QString& answer = kRecipient) {
        prompt_ = std::make_unique<PromptAnswer>(action, answer);
        w.Button1->click();
        EXPECT_FALSE(ui::HourglassCursor::active());
        return prompt_.get();
    }

    std::unique_ptr<PromptAnswer> prompt_;
};

TEST_F(TestMessage, ReachesThePeerWithTheSendersAndRecipientsAddresses) {
    RecordingPeer peer;
    TfrmSetUp& w = windowWith({.port = peer.port()});
    PromptAnswer* prompt = runTest(w, PromptAnswer::Action::Save);

    EXPECT_EQ(prompt->title, "Enter address to send test email to");
    EXPECT_EQ(shownBoxes(), QList<Box>{information(kSent)});
    const Received r = peer.only();
    EXPECT_EQ(r.envelope["mail_from"].toString(), "tester@example.org");
    EXPECT_EQ(r.envelope["rcpt_tos"].toArray(), QJsonArray{kRecipient});
    EXPECT_FALSE(r.envelope["authenticated"].toBool());
    EXPECT_EQ(r.summary["from_name"].toString(), "Orvessa Emailing Test Email");
    EXPECT_EQ(r.summary["from_address"].toString(), "tester@example.org");
    EXPECT_EQ(r.summary["subject"].toString(), "Orvessa Emailing Test Email");
    EXPECT_EQ(r.summary["to"].toArray(), QJsonArray{kRecipient});
    EXPECT_FALSE(r.summary["date"].toString().isEmpty());
    EXPECT_EQ(r.summary["defects"].toArray().size(), 0);
    const QJsonArray parts = r.summary["parts"].toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].toObject()["content_type"].toString(), "text/plain");
    EXPECT_EQ(parts[0].toObject()["payload_base64"].toString(), "");
}

// A sender written with a name sends from its bare address; the header keeps the test
// message's own name. A text that is not one mailbox is refused with the reason.
TEST_F(TestMessage, ASenderWithANameSendsFromItsAddressUnderTheTestName) {
    RecordingPeer peer;
    TfrmSetUp& w =
        windowWith({.port = peer.port(), .sender = "Office Mailer <office@example.com>"});
    runTest(w, PromptAnswer::Action::Save);
    EXPECT_EQ(shownBoxes(), QList<Box>{information(kSent)});
    const Received r = peer.only();
    EXPECT_EQ(r.envelope["mail_from"].toString(), "office@example.com");
    EXPECT_EQ(r.summary["from_address"].toString(), "office@example.com");
    EXPECT_EQ(r.summary["from_name"].toString(), "Orvessa Emailing Test Email");

    ui::MessageBoxes::clearShown();
    replace(w.txtEmaiLAddy, "a@example.com, b@example.com");
    runTest(w, PromptAnswer::Action::Save);
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_TRUE(shownBoxes()[0].text.startsWith(kSendingFailed + "The message was not sent"))
        << shownBoxes()[0].text.toStdString();
    EXPECT_EQ(peer.messageFiles().size(), 1);
}

TEST_F(TestMessage, UsesUnsavedChangesAndLeavesThemUnsavedAndTheCacheAlone) {
    RecordingPeer peer;
    mail::MailSettings.SMTP = "cached.example";
    mail::MailSettings.Loaded = 1;
    TfrmSetUp& w = windowWith({.port = peer.port(), .sender = "unsaved@example.org"});
    ASSERT_EQ(w.qrSetup.state(), db::QueryState::Editing);

    runTest(w, PromptAnswer::Action::Enter);

    EXPECT_EQ(shownBoxes(), QList<Box>{information(kSent)});
    EXPECT_EQ(peer.only().envelope["mail_from"].toString(), "unsaved@example.org");
    EXPECT_EQ(w.qrSetup.state(), db::QueryState::Editing);
    EXPECT_EQ(w.txtEmaiLAddy->text(), "unsaved@example.org");
    const SetupRow stored = file.setupRowsFromMdbJson().value(0);
    EXPECT_EQ(stored.SMTP.toString(), "stored.example");
    EXPECT_EQ(stored.FromEmail.toString(), "stored@example.org");
    EXPECT_EQ(mail::MailSettings.SMTP, "cached.example");
    EXPECT_EQ(mail::MailSettings.Loaded, 1);
    EXPECT_TRUE(mail::MailSettings.FromEmail.isEmpty());
}

struct AuthCase {
    const char* name;
    QString type;
    bool authenticates;
};

void PrintTo(const AuthCase& c, std::ostream* os) { *os << c.name; }

class TestMessageAuthentication : public TestMessage,
                                  public ::testing::WithParamInterface<AuthCase> {};

TEST_P(TestMessageAuthentication, OnlySimpleLoginExactlyLogsIn) {
    RecordingPeer peer;
    TfrmSetUp& w = windowWith({.port = peer.port(),
                               .type = GetParam().type,
                               .user = "mailuser",
                               .password = "mail pass"});
    runTest(w, PromptAnswer::Action::Save);

    EXPECT_EQ(shownBoxes(), QList<Box>{information(kSent)});
    const Received r = peer.only();
    EXPECT_EQ(r.envelope["authenticated"].toBool(), GetParam().authenticates);
    if (GetParam().authenticates) {
        ASSERT_EQ(r.logins.size(), 1);
        EXPECT_EQ(r.logins[0].toObject()["mechanism"].toString(), "LOGIN");
        EXPECT_EQ(r.logins[0].toObject()["login"].toString(), "mailuser");
        EXPECT_TRUE(r.logins[0].toObject()["success"].toBool());
    } else {
        EXPECT_TRUE(r.logins.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Types, TestMessageAuthentication,
                         ::testing::Values(AuthCase{"SimpleLogin", "Simple Login", true},
                                           AuthCase{"OtherCase", "simple login", false},
                                           AuthCase{"TrailingBlank", "Simple Login ", false},
                                           AuthCase{"None", "None", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TestMessage, TickedSecureBoxSpeaksImplicitTlsOnTheTypedPort) {
    RecordingPeer peer(true);
    TfrmSetUp& w = windowWith({.server = "localhost", .secure = true, .port = peer.port()});
    ASSERT_EQ(w.cbSSL->checkState(), Qt::Checked);
    runTest(w, PromptAnswer::Action::Save);

    EXPECT_EQ(shownBoxes(), QList<Box>{information(kSent)});
    EXPECT_TRUE(peer.only().envelope["tls"].toBool());
}

TEST_F(TestMessage, IndeterminateSecureBoxCountsAsNotTicked) {
    RecordingPeer peer;
    TfrmSetUp& w = windowWith({.port = peer.port()});
    w.qrSetup.setValue("SSL", 7);
    ASSERT_EQ(w.cbSSL->checkState(), Qt::PartiallyChecked);
    runTest(w, PromptAnswer::Action::Save);

    EXPECT_EQ(shownBoxes(), QList<Box>{information(kSent)});
    EXPECT_FALSE(peer.only().envelope["tls"].toBool());
}

// The failures before anything is connected, each with the boxes in the order shown.
struct StopCase {
    const char* name;
    bool echoAnswers;
    Settings settings;
    PromptAnswer::Action action;
    QString answer;
    bool prompted;
    QList<Box> boxes;
    const char* focused;  // the control that has the focus afterwards, or nullptr
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class TestMessageStops : public TestMessage, public ::testing::WithParamInterface<StopCase> {};

TEST_P(TestMessageStops, ShowsItsMessagesInOrderAndSendsNothing) {
    const StopCase& c = GetParam();
    RecordingPeer peer;
    if (!c.echoAnswers) {
        ASSERT_TRUE(os::MachineSettings::writeString("EchoHost", "no.such.host"));
    }
    Settings s = c.settings;
    s.port = peer.port();
    TfrmSetUp& w = windowWith(s);
    PromptAnswer* prompt = runTest(w, c.action, c.answer);

    EXPECT_EQ(shownBoxes(), c.boxes);
    EXPECT_EQ(prompt->asked, c.prompted);
    EXPECT_TRUE(peer.messageFiles().isEmpty());
    if (c.focused) {
        EXPECT_EQ(w.focusWidget(), w.findChild<QWidget*>(c.focused));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TestMessageStops,
    ::testing::Values(
        StopCase{"NoInternet",
                 false,
                 {},
                 PromptAnswer::Action::Save,
                 kRecipient,
                 false,
                 {warning(kNoInternet), information(kNoActiveInternet)},
                 nullptr},
        StopCase{"PromptCancelled",
                 true,
                 {},
                 PromptAnswer::Action::Cancel,
                 kRecipient,
                 true,
                 {},
                 nullptr},
        StopCase{"PromptSavedEmpty", true, {}, PromptAnswer::Action::Save, "", true, {}, nullptr},
        StopCase{"AddressRefused",
                 true,
                 {},
                 PromptAnswer::Action::Save,
                 "not an address",
                 true,
                 {information(kBadAddress)},
                 nullptr},
        StopCase{"EmptyServerAndSenderBothAskedFirst",
                 true,
                 {.server = "", .sender = ""},
                 PromptAnswer::Action::Cancel,
                 kRecipient,
                 true,
                 {information(kEnterServer), information(kEnterSender)},
                 "txtEmaiLAddy"},
        StopCase{"EmptyServerFocusesIt",
                 true,
                 {.server = ""},
                 PromptAnswer::Action::Cancel,
                 kRecipient,
                 true,
                 {information(kEnterServer)},
                 "txtSMTP"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TestMessage, PortThatIsNoNumberIsAnUncaughtErrorAndConnectsNothing) {
    RecordingPeer peer;
    TfrmSetUp& w = windowWith({.port = peer.port() + "x"});
    runTest(w, PromptAnswer::Action::Save);

    EXPECT_EQ(shownBoxes(),
              (QList<Box>{
                  {ui::BoxKind::Error,
                   "'" + peer.port() + "x' is not a valid integer value for the Port setting."}}));
    EXPECT_TRUE(peer.messageFiles().isEmpty());
}

TEST_F(TestMessage, EmptyServerGoesOnAndReportsTheConnectionFailure) {
    RecordingPeer peer;
    TfrmSetUp& w = windowWith({.server = "", .port = peer.port()});
    runTest(w, PromptAnswer::Action::Save);

    const QList<Box> boxes = shownBoxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], information(kEnterServer));
    EXPECT_EQ(boxes[1].kind, ui::BoxKind::Warning);
    EXPECT_TRUE(boxes[1].text.startsWith(kCouldNotSend)) << boxes[1].text.toStdString();
    EXPECT_FALSE(w.SMTP.Connected());
}

TEST_F(TestMessage, RefusedConnectionIsReportedWithoutSuccess) {
    int port = 0;
    {
        RecordingPeer closed;  // a port that just stopped listening
        port = closed.port().toInt();
    }
    TfrmSetUp& w = windowWith({.port = QString::number(port)});
    runTest(w, PromptAnswer::Action::Save);

    const QList<Box> boxes = shownBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].kind, ui::BoxKind::Warning);
    EXPECT_TRUE(boxes[0].text.startsWith(kCouldNotSend)) << boxes[0].text.toStdString();
}

TEST_F(TestMessage, UnansweredConnectionGivesTheTimeoutWarning) {
    UnansweredPort port;
    TfrmSetUp& w = windowWith({.port = port.port()});
    w.SMTP.client().setConnectTimeoutMs(300);
    runTest(w, PromptAnswer::Action::Save);

    EXPECT_EQ(shownBoxes(), QList<Box>{warning(kTimedOut)});
}

TEST_F(TestMessage, RefusedRecipientGivesTheSendingWarningWithTheServersText) {
    QTemporaryDir dir;
    testpeers::PeerProcess peer(
        "scripted_smtp_peer.py",
        {"--script", R"({"replies": {"RCPT": "550 5.1.1 No such user here"}})", "--record",
         dir.filePath("record")});
    QString error;
    ASSERT_TRUE(peer.start(&error)) << error.toStdString();
    TfrmSetUp& w = windowWith({.port = QString::number(peer.port())});
    runTest(w, PromptAnswer::Action::Save);

    const QList<Box> boxes = shownBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].kind, ui::BoxKind::Warning);
    EXPECT_TRUE(boxes[0].text.startsWith(kSendingFailed)) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains("No such user here")) << boxes[0].text.toStdString();
    EXPECT_FALSE(w.SMTP.Connected());

    // QUIT is written without waiting for an answer: give the peer time to record it.
    QByteArray said;
    testsupport::waitUntil(
        [&] {
            QFile record(dir.filePath("record"));
            if (record.open(QIODevice::ReadOnly)) said = record.readAll();
            return said.contains("QUIT\r\n");
        },
        std::chrono::seconds(5));
    EXPECT_TRUE(said.contains("QUIT\r\n")) << "the clean-up disconnects";
    // DATA may go with the envelope to a pipelining server, which refuses it; the message
    // itself never goes.
    EXPECT_FALSE(said.contains("MIME-Version:"));
}

TEST_F(TestMessage, ALineBreakInTheStoredSenderNeverBecomesAHeader) {
    RecordingPeer peer;
    file.addSetupRow(
        {"127.0.0.1", peer.port(), "None", {}, {}, "me@example.org\r\nBcc: victim@example.net", 0});
    TfrmSetUp& w = openWindow();
    runTest(w, PromptAnswer::Action::Save);

    const QList<Box> boxes = shownBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].kind, ui::BoxKind::Warning);
    EXPECT_TRUE(boxes[0].text.startsWith(kSendingFailed)) << boxes[0].text.toStdString();
    EXPECT_TRUE(peer.messageFiles().isEmpty());
}

TEST_F(TestMessage, TheHourglassStaysUpOverAFailureWarningButNotOverTheSuccessMessage) {
    ui::MessageBoxes::setScripted(false);
    int closedPort = 0;
    {
        RecordingPeer closed;
        closedPort = closed.port().toInt();
    }
    RecordingPeer peer;
    TfrmSetUp& w = windowWith({.port = QString::number(closedPort)});
    {
        BoxWatcher boxes;
        runTest(w, PromptAnswer::Action::Save);
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_TRUE(boxes.seen[0].first.startsWith(kCouldNotSend));
        EXPECT_TRUE(boxes.seen[0].second) << "hourglass over the warning";
    }
    replace(w.txtPort, peer.port());
    {
        BoxWatcher boxes;
        runTest(w, PromptAnswer::Action::Save);
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen[0].first, kSent);
        EXPECT_FALSE(boxes.seen[0].second) << "normal cursor over the success message";
    }
    ui::MessageBoxes::setScripted(true);
}

// A server elsewhere (an address that is not a loopback address, inside a network namespace
// of the test's own) that offers no encryption: the password stays here until the person
// ticks the consent, and the warning says what to do.
TEST_F(TestMessage, APasswordGoesUnencryptedToAServerElsewhereOnlyWithConsent) {
    QString why;
    if (!testpeers::enterOwnNetworkNamespace(&why))
        GTEST_SKIP() << "no network namespace: " << why.toStdString();
    ASSERT_TRUE(testpeers::addOutsideAddress(&why)) << why.toStdString();
    const QString outside = QString::fromLatin1(testpeers::kOutsideAddress);
    RecordingPeer peer(false, "mailuser", "mail pass", outside);
    TfrmSetUp& w = windowWith({.server = outside,
                               .port = peer.port(),
                               .type = "Simple Login",
                               .user = "mailuser",
                               .password = "mail pass"});
    runTest(w, PromptAnswer::Action::Save);
    QList<Box> boxes = shownBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].kind, ui::BoxKind::Warning);
    EXPECT_TRUE(boxes[0].text.startsWith(kCouldNotSend + "The password was not sent"))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains("tick \"Allow the password without encryption\""));
    EXPECT_TRUE(peer.messageFiles().isEmpty());

    QTest::mouseClick(w.cbAllowPlainPassword, Qt::LeftButton, {},
                      QPoint(6, w.cbAllowPlainPassword->height() / 2));
    ui::MessageBoxes::clearShown();
    runTest(w, PromptAnswer::Action::Save);
    EXPECT_EQ(shownBoxes(), QList<Box>{information(kSent)});
    const Received r = peer.only();
    EXPECT_TRUE(r.envelope["authenticated"].toBool());
    EXPECT_FALSE(r.envelope["tls"].toBool());
    EXPECT_EQ(r.logins.size(), 1);
}

TEST_F(TestMessage, RefusedLoginNeverShowsThePassword) {
    RecordingPeer peer(false, "mailuser", "right password");
    TfrmSetUp& w = windowWith({.port = peer.port(),
                               .type = "Simple Login",
                               .user = "mailuser",
                               .password = "Wrong-Pa55word"});
    runTest(w, PromptAnswer::Action::Save);

    const QList<Box> boxes = shownBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith(kSendingFailed)) << boxes[0].text.toStdString();
    EXPECT_FALSE(boxes[0].text.contains("Wrong-Pa55word"));
    EXPECT_FALSE(boxes[0].text.contains(QByteArray("Wrong-Pa55word").toBase64()));
}

// What the test shows when the server cannot be used, in the language of the environment.
struct FailureCase {
    const char* name;
    bool secure;      // the box ticked against a server that speaks plain SMTP
    bool closedPort;  // a port that just stopped listening
    const char* typedAfterPort;
    ui::BoxKind kind;
    const char* english;  // the start of the box's text; %1: the port
    const char* german;
};

const FailureCase kFailureCases[] = {
    {"Refused", false, true, "", ui::BoxKind::Warning,
     "The test email could not be sent. Error: Could not connect to 127.0.0.1 port %1: the "
     "connection was refused (is the server name and port right?)",
     "Die Test-E-Mail konnte nicht gesendet werden. Fehler: Keine Verbindung zu 127.0.0.1 Port "
     "%1: die Verbindung wurde abgelehnt (stimmen Servername und Port?)"},
    {"PlainTextOnTheSecurePort", true, false, "", ui::BoxKind::Warning,
     "The test email could not be sent. Error: Could not connect securely to 127.0.0.1 port %1: "
     "the server does not speak TLS on this port",
     "Die Test-E-Mail konnte nicht gesendet werden. Fehler: Keine sichere Verbindung zu "
     "127.0.0.1 Port %1: Der Server spricht auf diesem Port kein TLS"},
    {"PortNoNumber", false, false, "x", ui::BoxKind::Error,
     "'%1x' is not a valid integer value for the Port setting.",
     "„%1x“ ist kein gültiger ganzzahliger Wert für die Einstellung Port."},
};

// Run only inside runThisProgram(): the network layer's words in the desktop's language.
TEST_F(TestMessage, DISABLED_FailureWordsFollowTheDesktopsLanguage) {
    testsupport::startAsTheDesktopAsks();
    const bool german = qEnvironmentVariable("LANG").startsWith("de");
    for (const FailureCase& c : kFailureCases) {
        SCOPED_TRACE(c.name);
        auto peer = std::make_unique<RecordingPeer>();
        const QString port = peer->port();
        if (c.closedPort) peer.reset();
        TfrmSetUp& w = windowWith({.secure = c.secure, .port = port + c.typedAfterPort});
        ui::MessageBoxes::clearShown();
        runTest(w, PromptAnswer::Action::Save);
        const QList<Box> boxes = shownBoxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].kind, c.kind);
        const QString expected = QString::fromUtf8(german ? c.german : c.english).arg(port);
        EXPECT_TRUE(boxes[0].text.startsWith(expected)) << boxes[0].text.toStdString();
        ui::MessageBoxes::queueAnswer(ui::Answer::No);  // the typed changes are not kept
        w.close();
    }
}

TEST_F(TestMessage, FailureWordsFollowTheDesktopsLanguage) {
    for (const char* language : {"LANG=en_US.UTF-8", "LANG=de_DE.UTF-8"}) {
        QString output;
        EXPECT_EQ(testsupport::runThisProgram(
                      "TestMessage.DISABLED_FailureWordsFollowTheDesktopsLanguage",
                      {"LC_ALL=", language}, &output),
                  0)
            << language << "\n"
            << output.toStdString();
    }
}

}  // namespace
