// tessaly-send end to end: a real database file, a real SMTP peer on loopback and the
// real reachability check (echo host from a machine settings file of the test's own).

#include "BulkTestKit.h"
#include "NetworkNamespace.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>

using testsupport::Client;

namespace {

struct Outcome {
    int exitCode = -1;
    QStringList out;  // stdout lines
    QString err;
};

class TessalySend : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        setup.Port = "1";
    }

    void startPeer(const QStringList& options = {}) {
        peer = std::make_unique<bulktest::BulkPeer>(options);
        QString error;
        ASSERT_TRUE(peer->start(&error)) << error.toStdString();
        setup.Port = QString::number(peer->port());
    }

    // The database, registered as DBPath, and the echo host in the machine settings.
    void makeDatabase(const QList<Client>& clients, const QString& echoHost = "127.0.0.1") {
        database = dir.filePath("clients.mdb");
        const auto scratch = testsupport::ScratchDatabase::at(database, clients);
        scratch.addSetupRow(setup);
        ids = scratch.ids();
        QFile ini(dir.filePath("ORVESSA.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nDBPath=" + database.toUtf8() + "\nEchoHost=" + echoHost.toUtf8() +
                  "\n");
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    Outcome run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_DIRS", dir.path());
        env.insert("XDG_STATE_HOME", dir.filePath("state"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TESSALY_SEND_TOOL), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        Outcome o;
        o.exitCode = process.exitCode();
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        o.out = out.split('\n', Qt::SkipEmptyParts);
        o.err = QString::fromUtf8(process.readAllStandardError());
        return o;
    }

    QStringList delivered() const {
        QStringList to;
        for (const auto& m : peer->messages()) to += m.rcptTos;
        return to;
    }

    QTemporaryDir dir;
    std::unique_ptr<bulktest::BulkPeer> peer;
    testsupport::SetupRow setup = bulktest::loopbackSetup();
    QString database;
    QList<int> ids;
};

const QList<Client> kClients = {{"Dan Dee", "dan@example.com"},
                                {"Ann Ash", "ann@example.com"},
                                {"Cid Cole", "cid@example.com"},
                                {"Bob Bow", "bob@example.com"}};

}  // namespace

TEST_F(TessalySend, SendsToTheChosenClientsAndPrintsTheStatusOldestFirst) {
    startPeer();
    makeDatabase(kClients);
    const QString body = writeFile("body.txt", "Dear [FULLNAME],\nit is [DATE] [TIME].\n");
    const QString attachment = writeFile("terms, 2026.txt", "terms\n");
    // Dan and Bob, given out of order: the run follows the list's order.
    const Outcome o = run({"--subject", "News for [FULLNAME]", "--body-file", body, "--attach",
                           attachment, "--ids", QString("%1,%2").arg(ids[0]).arg(ids[3])});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_EQ(o.err.trimmed(), "Email successful");
    EXPECT_EQ(delivered(), (QStringList{"bob@example.com", "dan@example.com"}));

    ASSERT_FALSE(o.out.isEmpty());
    EXPECT_EQ(o.out.value(0), "Status: Connecting to 127.0.0.1.");
    EXPECT_EQ(o.out.value(1), "Status: Connected.");
    EXPECT_EQ(o.out.last(), "Status: Disconnected.");
    const int first = int(o.out.indexOf("Email successfully sent: bob@example.com (1 of 2)"));
    const int second = int(o.out.indexOf("Email successfully sent: dan@example.com (2 of 2)"));
    ASSERT_GE(first, 0);
    EXPECT_GT(second, first);
    EXPECT_EQ(o.out.value(first - 1), "Status: Encoding text");

    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 2);
    const auto& mime = messages[0].mime;
    EXPECT_EQ(mime["subject"].toString(), "News for Bob Bow");
    EXPECT_EQ(mime["to"].toArray().toVariantList(), QVariantList{"bob@example.com"});
    EXPECT_EQ(mime["content_type"].toString(), "multipart/mixed");
    const QJsonArray parts = mime["parts"].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].toObject()["filename"].toString(), "terms, 2026.txt");
    EXPECT_TRUE(QRegularExpression(
                    "^Dear Bob Bow,\\r?\\nit is \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\.")
                    .match(QString::fromUtf8(bulktest::partContent(mime, 1)))
                    .hasMatch())
        << bulktest::partContent(mime, 1).constData();
}

TEST_F(TessalySend, ServerAndSenderOptionsOverrideTheSettingsRecord) {
    startPeer();
    setup.SMTP = "no-such-host.invalid";
    makeDatabase({{"Ann Ash", "ann@example.com"}});
    const Outcome o =
        run({"--db", database, "--server", "127.0.0.1", "--from", "desk@example.org"});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    ASSERT_EQ(peer->messageCount(), 1);
    EXPECT_EQ(peer->messages()[0].mailFrom, "desk@example.org");

    // A sender with a name: its address in the envelope, the name in the header.
    const Outcome named = run({"--db", database, "--server", "127.0.0.1", "--from",
                               "Front Desk <desk@example.org>", "--resend"});
    EXPECT_EQ(named.exitCode, 0) << named.err.toStdString();
    ASSERT_EQ(peer->messageCount(), 2);
    EXPECT_EQ(peer->messages()[1].mailFrom, "desk@example.org");
    EXPECT_EQ(peer->messages()[1].mime["from_name"].toString(), "Front Desk");
    // Not one mailbox: nothing is sent, and stderr says why.
    const Outcome two = run({"--db", database, "--server", "127.0.0.1", "--from",
                             "desk@example.org, boss@example.org"});
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_TRUE(
        two.err.contains("The sender \"desk@example.org, boss@example.org\" cannot be "
                         "used: it names 2 mailboxes"))
        << two.err.toStdString();
    EXPECT_EQ(peer->messageCount(), 2);
}

TEST_F(TessalySend, FailuresArePrintedAfterTheRunAndExitWithOne) {
    startPeer({"--refuse", "cid@example.com"});
    makeDatabase(kClients + QList<Client>{{"Eve Empty", ""}});
    const Outcome o = run({});
    EXPECT_EQ(o.exitCode, 1) << o.err.toStdString();
    EXPECT_EQ(delivered(), (QStringList{"ann@example.com", "bob@example.com", "dan@example.com"}));
    ASSERT_GE(o.out.size(), 2);
    EXPECT_TRUE(o.out[o.out.size() - 2].startsWith("cid@example.com ("))
        << o.out.join('\n').toStdString();
    EXPECT_TRUE(o.out[o.out.size() - 2].contains("Mailbox unavailable"));
    EXPECT_TRUE(o.out.last().startsWith("(no address) ("));
}

TEST_F(TessalySend, RunsThatCannotStartOrEndEarlyExitWithTwo) {
    struct Case {
        const char* name;
        QStringList peerOptions;
        QString echoHost;
        QStringList arguments;
        QString stderrHolds;
        int delivered;
    };
    const Case cases[] = {
        {"unreachable", {}, "not-an-address", {}, "There is no active internet connection", 0},
        {"no reconnect",
         {"--drop-after", "1", "--stop-listening"},
         "127.0.0.1",
         {},
         "A connection could not be remade to the SMTP socket.",
         1},
        {"unknown id", {}, "127.0.0.1", {"--ids", "999"}, "no client has the ID 999", 0},
        {"bad ids", {}, "127.0.0.1", {"--ids", "1,x"}, "--ids takes whole numbers", 0},
        {"unknown option", {}, "127.0.0.1", {"--colour", "red"}, "unknown option --colour", 0},
        {"missing attachment",
         {},
         "127.0.0.1",
         {"--attach", "/nonexistent/file"},
         "cannot read the attachment",
         0},
        {"bad rate", {}, "127.0.0.1", {"--rate", "fast"}, "--rate takes a whole number", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPeer(c.peerOptions);
        makeDatabase(kClients, c.echoHost);
        const Outcome o = run(c.arguments);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_TRUE(o.err.contains(c.stderrHolds)) << o.err.toStdString();
        EXPECT_EQ(peer->messageCount(), c.delivered);
        QFile::remove(database);
        peer.reset();
    }
}

TEST_F(TessalySend, DryRunPrintsTheFirstChosenMessageAndSendsNothing) {
    startPeer();
    makeDatabase(kClients);
    const QString body = writeFile("body.txt", "Hello [FULLNAME]\n");
    const Outcome o = run({"--dry-run", "--subject", "Hi", "--body-file", body, "--ids",
                           QString("%1,%2").arg(ids[2]).arg(ids[0])});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QString text = o.out.join('\n');
    EXPECT_TRUE(text.contains(
        QRegularExpression("^To: .*cid@example.com", QRegularExpression::MultilineOption)))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Hello Cid Cole")) << text.toStdString();
    EXPECT_FALSE(text.contains("dan@example.com"));
    EXPECT_EQ(peer->messageCount(), 0);
}

namespace {

// The lines under one heading of the report ("Sent (2):" then "  address" lines).
QStringList reportSection(const QStringList& out, const QString& heading) {
    QStringList lines;
    int i = int(out.indexOf(
        QRegularExpression("^" + QRegularExpression::escape(heading) + " \\(\\d+\\):$")));
    if (i < 0) return {QStringLiteral("<no section ") + heading + ">"};
    for (++i; i < out.size() && out[i].startsWith("  "); ++i) lines.append(out[i].mid(2));
    return lines;
}

}  // namespace

// Ctrl-C (or SIGTERM) mid-run: the message in flight ends (or, with a silent server, is
// given up on and counted unknown), nobody else is tried, the report says who got what,
// and the exit status is 3.
TEST_F(TessalySend, ASignalStopsTheRunPrintsTheReportAndExitsWithThree) {
    struct Case {
        const char* name;
        int signal;
        QStringList peerOptions;
        bool silent;
    };
    const Case cases[] = {
        {"SIGINT, server answers", SIGINT, {"--delay-data", "0.3"}, false},
        {"SIGTERM, server answers", SIGTERM, {"--delay-data", "0.3"}, false},
        {"SIGINT, server silent", SIGINT, {"--silent-after", "1"}, true},
    };
    const QStringList all = {"ann@example.com", "bob@example.com", "cid@example.com",
                             "dan@example.com"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPeer(c.peerOptions);
        makeDatabase(kClients);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_DIRS", dir.path());
        process.setProcessEnvironment(env);
        // Each case mails the same clients again: the send log must not skip them.
        process.start(QStringLiteral(TESSALY_SEND_TOOL), QStringList{QStringLiteral("--resend")});
        // The signal comes while bob's message is on its way (its text is being encoded).
        QByteArray out;
        const auto bobInFlight = [&out] {
            return out.contains("(1 of 4)") && out.count("Status: Encoding text") >= 2;
        };
        for (int i = 0; i < 300 && !bobInFlight(); ++i) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
        }
        ASSERT_TRUE(bobInFlight()) << out.constData();
        ::kill(pid_t(process.processId()), c.signal);
        ASSERT_TRUE(process.waitForFinished(20000));
        out += process.readAllStandardOutput();
        const QString err = QString::fromUtf8(process.readAllStandardError());
        const QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 3) << err.toStdString();
        EXPECT_TRUE(err.contains("Sending was stopped.")) << err.toStdString();
        const QStringList sent = reportSection(lines, "Sent");
        const QStringList unknown =
            reportSection(lines, "Unknown (the server may or may not have taken it)");
        const QStringList notTried = reportSection(lines, "Not tried");
        EXPECT_EQ(delivered(), sent);
        EXPECT_FALSE(notTried.isEmpty());
        EXPECT_EQ(unknown, c.silent ? QStringList{"bob@example.com"} : QStringList{});
        EXPECT_EQ(sent + unknown + notTried, all);
        QFile::remove(database);
        peer.reset();
    }
}

TEST_F(TessalySend, AQuotaReplyStopsTheRunWithExitThree) {
    startPeer(
        {"--refuse-times", "bob@example.com", "1", "550 5.4.5 Daily user sending limit exceeded"});
    makeDatabase(kClients);
    const Outcome o = run({});
    EXPECT_EQ(o.exitCode, 3) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains("550 5.4.5 Daily user sending limit exceeded"))
        << o.err.toStdString();
    EXPECT_EQ(reportSection(o.out, "Sent"), QStringList{"ann@example.com"});
    EXPECT_EQ(reportSection(o.out, "Not tried"),
              (QStringList{"bob@example.com", "cid@example.com", "dan@example.com"}));
    EXPECT_EQ(delivered(), QStringList{"ann@example.com"});
}

// A refused sign-in ends the run before the next client: one AUTH attempt, nothing counted as
// a client's failure, every client listed and kept "not tried", exit status 2, and the message
// names the likely cause.
TEST_F(TessalySend, ARefusedSignInEndsTheRunOnceWithExitTwo) {
    struct Case {
        const char* reply;
        const char* cause;
    };
    const Case cases[] = {
        {"535 5.7.139 Authentication unsuccessful, SmtpClientAuthentication is disabled for the "
         "Tenant. Visit https://aka.ms/smtp_auth_disabled for more information.",
         "Authenticated SMTP"},
        {"535 5.7.3 Authentication unsuccessful", "user name or the password is wrong"},
    };
    const QStringList all = {"ann@example.com", "bob@example.com", "cid@example.com",
                             "dan@example.com"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        startPeer({"--refuse-auth", c.reply});
        setup.Type = "Simple Login";
        setup.Username = "ann@tenant.example";
        setup.Password = "wrong";
        makeDatabase(kClients);
        const Outcome o = run({"--resend"});
        EXPECT_EQ(o.exitCode, 2) << o.err.toStdString();
        EXPECT_EQ(peer->authAttempts(), 1);
        EXPECT_EQ(peer->messageCount(), 0);
        EXPECT_EQ(o.err.count("The server refused the sign-in"), 1) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QString(c.reply).mid(4))) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(c.cause)) << o.err.toStdString();
        EXPECT_EQ(reportSection(o.out, "Not tried"), all) << o.out.join('\n').toStdString();
        EXPECT_EQ(reportSection(o.out, "Failed"), QStringList{});
        EXPECT_FALSE(o.out.join('\n').contains("Failed: ")) << o.out.join('\n').toStdString();

        const Outcome history = run({"--history-of", "1", "--json"});
        ASSERT_EQ(history.out.size(), 4) << history.err.toStdString();
        for (const QString& line : history.out)
            EXPECT_EQ(QJsonDocument::fromJson(line.toUtf8()).object()["outcome"].toString(),
                      "not tried")
                << line.toStdString();
        QFile::remove(database);
        QDir(dir.filePath("state")).removeRecursively();
        peer.reset();
    }
}

// tessaly-send keeps the password here for a server elsewhere that offers no encryption, until
// the user's own settings file allows it (written by hand, as a person would). The server
// listens on an address that is not a loopback address, inside a network namespace of the
// test's own.
TEST_F(TessalySend, APasswordGoesUnencryptedToAServerElsewhereOnlyWhenTheUserAllowsIt) {
    QString why;
    if (!testpeers::enterOwnNetworkNamespace(&why))
        GTEST_SKIP() << "no network namespace: " << why.toStdString();
    ASSERT_TRUE(testpeers::addOutsideAddress(&why)) << why.toStdString();
    startPeer({"--accept-auth", "--bind", testpeers::kOutsideAddress});
    setup.SMTP = QString(testpeers::kOutsideAddress);
    setup.Type = "Simple Login";
    setup.Username = "desk";
    setup.Password = "pass word";
    makeDatabase(kClients);

    const Outcome refused = run({});
    EXPECT_EQ(refused.exitCode, 2) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("The password was not sent")) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("AllowPasswordWithoutEncryption=true under [Mail]"))
        << refused.err.toStdString();
    EXPECT_EQ(peer->authAttempts(), 0);
    EXPECT_EQ(peer->messageCount(), 0);

    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Tessaly";
    ASSERT_TRUE(QDir().mkpath(config));
    QFile settings(config + "/Tessaly.ini");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Mail]\nAllowPasswordWithoutEncryption=true\n");
    settings.close();
    const Outcome sent = run({"--resend"});
    EXPECT_EQ(sent.exitCode, 0) << sent.err.toStdString();
    EXPECT_EQ(peer->authAttempts(), 1);
    EXPECT_EQ(peer->messageCount(), 4);
}

// A server's reply or a client's name with terminal escapes is printed with them visible.
TEST_F(TessalySend, ControlCharactersFromTheServerAndTheDatabaseArePrintedVisibly) {
    startPeer({"--refuse", "cid@example.com", "--refuse-reply", "550 5.1.1 \x1b]0;owned\x07 gone"});
    makeDatabase(kClients + QList<Client>{{"Eve", "eve\x1b[2J@example.com"}});
    const Outcome o = run({});
    EXPECT_EQ(o.exitCode, 1) << o.err.toStdString();
    const QString all = o.out.join('\n') + o.err;
    EXPECT_FALSE(all.contains(QChar(0x1b))) << all.toStdString();
    EXPECT_FALSE(all.contains(QChar(0x07)));
    EXPECT_TRUE(o.out.contains("cid@example.com (5.1.1 \\x1b]0;owned\\x07 gone)"))
        << o.out.join('\n').toStdString();
    EXPECT_TRUE(all.contains("eve\\x1b[2J@example.com")) << all.toStdString();
}
