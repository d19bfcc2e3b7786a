// tessaly-send --sign-in, a later run and --sign-out, each in a process of its own: with the
// private keyring, as a scheduled job without any session bus (the token file), and on a bus
// without a usable keyring. The tool is given no test authority: the identity server's and the
// mail peer's authority is found in a copy of the system's certificate folder mounted over
// /etc/ssl/certs in a mount namespace of the run's own, as a public root would be.
#include "OAuthPeers.h"
#include "PeerProcess.h"
#include "TestPki.h"
#include "ToolProcess.h"
#include "mail/OAuthAccounts.h"
#include "platform/oauth/DesktopKeyring.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString kAccount = QStringLiteral("cron@tenant.test");
const QString kDeviceGrant = QStringLiteral("urn:ietf:params:oauth:grant-type:device_code");

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// How the run meets the desktop: the test's private keyring, no session bus at all (cron), a
// session bus of its own whose keyring service has no keyring yet, or one that finds the
// test's keyring locked (no one is there to type its password).
enum class Session { PrivateKeyring, NoBus, BusWithoutKeyring, LockedKeyring };

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class SendToolSignIn : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the system's certificate folder is replaced in a mount namespace, "
                            "which needs root";
        const QString missing = oauthtest::keyringMissing();
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        QString error;
        ASSERT_TRUE(peers_.start(&error)) << error.toStdString();
        peers_.identity->control({{"account", kAccount}});  // who approves the code
        ASSERT_TRUE(dir_.isValid());
        makeCertificateFolder();
    }

    // /etc/ssl/certs as Debian keeps it (hash links), with the test authority added.
    void makeCertificateFolder() {
        certificates_ = dir_.filePath("certs");
        runTool("/bin/cp", {"-a", "/etc/ssl/certs", certificates_});
        QString error;
        const QString ca = testpeers::TestPki::get(&error).caCertificate;
        ASSERT_TRUE(QFile::copy(ca, certificates_ + "/tessaly-test-ca.pem"));
        runTool("/usr/bin/openssl", {"rehash", certificates_});
    }

    void makeDatabase(const QString& type = "OAuth 2.0 (Microsoft 365)") {
        database_ = dir_.filePath("clients.mdb");
        const QString tool = QStringLiteral(TESSALY_DB_TOOL);
        runTool(tool, {"create", database_});
        runTool(tool, {"insert", database_, "tblSetup"},
                QString(R"({"SMTP":"localhost","Port":"%1","Type":"%2",)"
                        R"("Username":"%3","Password":"","FromEmail":"%3","SSL":1})")
                    .arg(peers_.smtp->port())
                    .arg(type, kAccount)
                    .toUtf8());
        runTool(tool, {"insert", database_, "tblClients"},
                R"({"FullName":"Ann Ash","Email":"ann@example.org"})");
        QFile ini(dir_.filePath("ORVESSA.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nDBPath=" + database_.toUtf8() + "\nEchoHost=127.0.0.1\n");
    }

    // What a scheduled job has: HOME and the XDG folders, nothing else.
    QProcessEnvironment cronEnvironment() const {
        QProcessEnvironment env;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
            env.insert(name, qEnvironmentVariable(name));
        env.insert("XDG_CONFIG_DIRS", dir_.path());
        return env;
    }

    // The run, started in a mount namespace whose /etc/ssl/certs is the copy.
    void start(QProcess& process, Session session, const QStringList& arguments) const {
        QProcessEnvironment env = cronEnvironment();
        QStringList command = {QStringLiteral(TESSALY_SEND_TOOL)};
        command += arguments;
        if (session == Session::PrivateKeyring)
            env.insert("DBUS_SESSION_BUS_ADDRESS",
                       qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        if (session == Session::BusWithoutKeyring || session == Session::LockedKeyring)
            command = QStringList{"/usr/bin/dbus-run-session", "--"} + command;
        if (session == Session::BusWithoutKeyring)
            env.insert("XDG_DATA_HOME", dir_.filePath("no-keyrings"));
        process.setProcessEnvironment(env);
        process.start(
            "/usr/bin/unshare",
            QStringList{"-m", "--propagation", "private", "/bin/sh", "-c",
                        "/bin/mount --bind \"$0\" /etc/ssl/certs && exec \"$@\"", certificates_} +
                command);
    }

    Outcome run(Session session, const QStringList& arguments) const {
        QProcess process;
        start(process, session, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    int providerRequests() const { return int(peers_.identity->requests().size()); }

    oauthtest::OAuthPeers peers_;
    QTemporaryDir dir_;
    QString certificates_;
    QString database_;
};

TEST_F(SendToolSignIn, SignInThenAScheduledRunWithoutABusSendWithTheTokenFile) {
    makeDatabase();
    const Outcome signIn = run(Session::NoBus, {"--token-store", "file", "--sign-in"});
    ASSERT_EQ(signIn.exitCode, 0) << signIn.err.toStdString();
    EXPECT_TRUE(
        signIn.out.contains("Open https://127.0.0.1/device on any device and enter the "
                            "code WXYZ-1234."))
        << signIn.out.toStdString();
    const QString file = qEnvironmentVariable("XDG_STATE_HOME") + "/tessaly/sign-in-tokens.json";
    EXPECT_TRUE(signIn.out.contains(kAccount + " is signed in; the sign-in is kept in the file " +
                                    file + "."))
        << signIn.out.toStdString();
    EXPECT_TRUE(
        signIn.out.contains("Give --token-store file to every later run as well, or set "
                            "TokenStore=file under [OAuth] in " +
                            qEnvironmentVariable("XDG_CONFIG_HOME") + "/Tessaly/Tessaly.ini."))
        << signIn.out.toStdString();
    EXPECT_EQ(peers_.identity->grants(kDeviceGrant), 2);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(file).absolutePath()), 0700u);
    EXPECT_FALSE(mail::hasStoredSignIn(mail::OAuthProvider::Microsoft, kAccount))
        << "the keyring was used although the file was chosen";

    const Outcome send = run(Session::NoBus, {"--token-store", "file", "--subject", "Monthly"});
    EXPECT_EQ(send.exitCode, 0) << send.err.toStdString() << send.out.toStdString();
    ASSERT_EQ(peers_.smtp->messageFiles().size(), 1);
    EXPECT_EQ(peers_.smtp->authAttempts().last()["login"].toString(), kAccount);
    EXPECT_EQ(modeOf(file), 0600u) << "the rotated refresh token was written less private";

    // Made readable by others: refused with the file's name and the way out, before the
    // provider or the mail server is asked anything.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const int asked = providerRequests();
    const Outcome refused = run(Session::NoBus, {"--token-store", "file", "--subject", "Monthly"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("The sign-in file " + file +
                                     " may be read or changed by other users (mode 0640). Make "
                                     "it private with chmod 600 " +
                                     file))
        << refused.err.toStdString();
    EXPECT_EQ(providerRequests(), asked);
    EXPECT_EQ(peers_.smtp->messageFiles().size(), 1);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);

    const Outcome signOut = run(Session::NoBus, {"--token-store", "file", "--sign-out"});
    EXPECT_EQ(signOut.exitCode, 0) << signOut.err.toStdString();
    EXPECT_TRUE(signOut.out.contains("The sign-in of " + kAccount + " is removed"));
    EXPECT_FALSE(QFile::exists(file));
    const Outcome after = run(Session::NoBus, {"--token-store", "file", "--subject", "Monthly"});
    EXPECT_EQ(after.exitCode, 2);
    EXPECT_TRUE(after.err.contains("no sign-in is stored for " + kAccount + " in the file " + file +
                                   ": sign in from the Setup window"))
        << after.err.toStdString();
    EXPECT_TRUE(after.err.contains("tessaly-send --token-store file --sign-in"));
}

TEST_F(SendToolSignIn, SignInKeepsTheGrantInTheKeyringUntilSignOut) {
    makeDatabase();
    const Outcome signIn = run(Session::PrivateKeyring, {"--sign-in"});
    ASSERT_EQ(signIn.exitCode, 0) << signIn.err.toStdString();
    EXPECT_TRUE(signIn.out.contains("is signed in; the sign-in is kept in the desktop keyring."));
    EXPECT_TRUE(mail::hasStoredSignIn(mail::OAuthProvider::Microsoft, kAccount));

    const Outcome send = run(Session::PrivateKeyring, {"--subject", "Monthly"});
    EXPECT_EQ(send.exitCode, 0) << send.err.toStdString();
    EXPECT_EQ(peers_.smtp->messageFiles().size(), 1);

    const struct {
        const char* says;
    } signOuts[] = {{"The sign-in of cron@tenant.test is removed from the desktop keyring."},
                    {"No sign-in of cron@tenant.test was stored in the desktop keyring."}};
    for (const auto& expected : signOuts) {
        const Outcome signOut = run(Session::PrivateKeyring, {"--sign-out"});
        EXPECT_EQ(signOut.exitCode, 0) << signOut.err.toStdString();
        EXPECT_EQ(signOut.out.trimmed(), expected.says);
        EXPECT_FALSE(mail::hasStoredSignIn(mail::OAuthProvider::Microsoft, kAccount));
    }
}

TEST_F(SendToolSignIn, WithoutAUsableKeyringSignInAndSendAreRefusedBeforeAnythingIsAsked) {
    makeDatabase();
    const struct {
        const char* name;
        Session session;
        const char* reason;
    } cases[] = {
        {"no session bus", Session::NoBus, "Cannot autolaunch D-Bus"},
        {"a bus without a keyring", Session::BusWithoutKeyring,
         "The desktop keyring has no default collection"},
        {"a locked keyring", Session::LockedKeyring,
         "The desktop keyring is locked and could not be unlocked"},
    };
    for (const auto& c : cases) {
        for (const QStringList& arguments :
             {QStringList{"--sign-in"}, QStringList{"--subject", "x"}}) {
            SCOPED_TRACE(std::string(c.name) + ": " + arguments.join(' ').toStdString());
            const Outcome refused = run(c.session, arguments);
            EXPECT_EQ(refused.exitCode, 2);
            EXPECT_TRUE(refused.err.contains(c.reason)) << refused.err.toStdString();
            EXPECT_TRUE(
                refused.err.contains("run tessaly-send --token-store file --sign-in, and "
                                     "set TokenStore=file under [OAuth]"))
                << refused.err.toStdString();
            EXPECT_FALSE(refused.err.contains("no sign-in is stored", Qt::CaseInsensitive));
        }
    }
    EXPECT_EQ(providerRequests(), 0);
    EXPECT_TRUE(peers_.smtp->messageFiles().isEmpty());
    EXPECT_FALSE(
        QFile::exists(qEnvironmentVariable("XDG_STATE_HOME") + "/tessaly/sign-in-tokens.json"))
        << "the token file was chosen for the person";
}

TEST_F(SendToolSignIn, GoogleSignInPrintsTheAddressToOpenAndWaitsForTheBrowser) {
    makeDatabase("OAuth 2.0 (Google)");
    QProcess signIn;
    start(signIn, Session::NoBus, {"--token-store", "file", "--sign-in"});
    QString printed;
    QString address;
    for (int i = 0; i < 300 && address.isEmpty() && signIn.state() != QProcess::NotRunning; ++i) {
        signIn.waitForReadyRead(100);
        printed += QString::fromUtf8(signIn.readAllStandardOutput());
        for (const QString& line : printed.split('\n'))
            if (line.startsWith("https://") && printed.contains(line + '\n')) address = line;
    }
    ASSERT_FALSE(address.isEmpty()) << printed.toStdString();
    EXPECT_TRUE(printed.startsWith("Open this address in a browser on this machine:\n"));
    QStringList browser = peers_.browserCommand();
    runTool(browser.takeFirst(), browser << address);
    ASSERT_TRUE(signIn.waitForFinished(60000));
    printed += QString::fromUtf8(signIn.readAllStandardOutput());
    EXPECT_EQ(signIn.exitCode(), 0) << signIn.readAllStandardError().toStdString();
    EXPECT_TRUE(printed.contains(kAccount + " is signed in;")) << printed.toStdString();
    EXPECT_EQ(peers_.identity->grants("authorization_code"), 1);

    const Outcome send = run(Session::NoBus, {"--token-store", "file", "--subject", "Monthly"});
    EXPECT_EQ(send.exitCode, 0) << send.err.toStdString();
    EXPECT_EQ(peers_.smtp->messageFiles().size(), 1);
}

}  // namespace
