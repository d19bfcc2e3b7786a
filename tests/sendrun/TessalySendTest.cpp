// tessaly-send end to end: a real database file, a real SMTP peer on loopback and the
// real reachability check (echo host from a machine settings file of the test's own).

#include "BulkTestKit.h"
#include "NetworkNamespace.h"
#include "Oracles.h"
#include "ProcessSignal.h"
#include "ToolProcess.h"
#include "UnansweredListener.h"
#include "mail/SendLog.h"

#include "PeerProcess.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <QDir>
#include <QFile>
#include <QHash>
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
    QByteArray bytes;  // stdout and stderr as printed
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
        registerDatabase(echoHost);
    }

    // The same with more Text columns in tblClients after Email, as a user adds them in
    // Access, and clients given as their columns' values.
    void makeDatabaseWithColumns(const QStringList& columns, const QList<QJsonObject>& clients) {
        database = dir.filePath("clients.mdb");
        const auto scratch = testsupport::ScratchDatabase::withClientColumns(database, columns);
        scratch.addSetupRow(setup);
        ids = scratch.addClientRows(clients);
        registerDatabase("127.0.0.1");
    }

    void registerDatabase(const QString& echoHost) {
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

    // `variables` ("NAME=VALUE") are set for the tool besides.
    Outcome run(const QStringList& arguments, const QStringList& variables = {}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_DIRS", dir.path());
        env.insert("XDG_STATE_HOME", dir.filePath("state"));
        for (const QString& variable : variables)
            env.insert(variable.section('=', 0, 0), variable.section('=', 1));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TESSALY_SEND_TOOL), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        Outcome o;
        o.exitCode = process.exitCode();
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        o.out = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
        o.err = QString::fromUtf8(err);
        o.bytes = out + "\n--- stderr\n" + err;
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
        {"no time limit", {}, "127.0.0.1", {"--timeout", "0"}, "--timeout takes a whole number", 0},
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
        ASSERT_TRUE(testsupport::signalProcess(process, c.signal));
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

namespace {}  // namespace

TEST_F(TessalySend, AFormattedBodyGoesAsTextAndHtmlWithItsPictureBeforeTheAttachment) {
    startPeer();
    makeDatabase({{"Dr. Ann Ash", "ann@example.com"}, {"Herr Bob Bow", "bob@example.com"}});
    const QByteArray logo = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(30000, '\x42');
    writeFile("logo.png", logo);
    const QString markdown = writeFile(
        "invitation.md",
        "# Invitation\n\nDear [FIRSTNAME],\n\nplease see **our** "
        "[programme](https://example.com/p?id=[ID]&n=[LASTNAME]).\n\n- Talks\n- Dinner\n\n"
        "1. Come\n2. Stay\n\n![Our logo](logo.png)\n");
    const QString pdf = writeFile("terms.pdf", "%PDF-1.4\n%%EOF\n");
    const Outcome o = run({"--subject", "Invitation", "--html-file", markdown, "--attach", pdf});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();

    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 2);
    const QJsonObject tree = messages[0].mime["tree"].toObject();
    EXPECT_EQ(testpeers::mimeShape(tree),
              "multipart/mixed(multipart/alternative(text/plain,multipart/related(text/html,"
              "image/png)),application/pdf)");
    EXPECT_TRUE(messages[0].mime["defects"].toArray().isEmpty());
    EXPECT_EQ(messages[0].rcptTos, QStringList{"ann@example.com"});
    const QJsonObject alternative = testpeers::mimeChild(tree, 0);
    EXPECT_EQ(testpeers::mimeText(testpeers::mimeChild(alternative, 0)),
              QString("Invitation\n\nDear Ann,\n\nplease see our programme "
                      "<https://example.com/p?id=%1&n=Ash>.\n\n- Talks\n- Dinner\n\n1. Come\n"
                      "2. Stay\n\nOur logo\n")
                  .arg(ids[0]));
    const QJsonObject related = testpeers::mimeChild(alternative, 1);
    const QString html = testpeers::mimeText(testpeers::mimeChild(related, 0));
    EXPECT_TRUE(html.contains("Dear Ann,")) << html.toStdString();
    EXPECT_TRUE(
        html.contains(QString("href=\"https://example.com/p?id=%1&amp;n=Ash\"").arg(ids[0])));
    const QJsonObject picture = testpeers::mimeChild(related, 1);
    EXPECT_EQ(picture["disposition"].toString(), "inline");
    EXPECT_TRUE(
        html.contains("src=\"cid:" + picture["content_id"].toString().mid(1).chopped(1) + "\""))
        << html.toStdString();
    EXPECT_EQ(QByteArray::fromBase64(picture["payload_base64"].toString().toLatin1()), logo);
    EXPECT_EQ(testpeers::mimeChild(tree, 1)["filename"].toString(), "terms.pdf");
    EXPECT_TRUE(
        testpeers::mimeText(
            testpeers::mimeChild(testpeers::mimeChild(messages[1].mime["tree"].toObject(), 0), 0))
            .contains("Dear Bob,"));
}

TEST_F(TessalySend, PlaceholdersFillTheColumnsAUserAddedToTheTable) {
    startPeer();
    makeDatabaseWithColumns({"Company", "Job Title"},
                            {{{"FullName", "Ann Ash"},
                              {"Email", "ann@example.com"},
                              {"Company", "Ash & Sons"},
                              {"Job Title", "Buyer"}},
                             {{"FullName", "Bob Bow"},
                              {"Email", "bob@example.com"},
                              {"Company", QString::fromUtf8("Bäckerei Bow")}}});
    // A second reader sees the added columns as Access would.
    ASSERT_TRUE(testsupport::oracleReady(testsupport::Oracle::MdbJson));
    const QByteArray oracle = runTool("mdb-json", {database, "tblClients"});
    EXPECT_TRUE(oracle.contains("\"Company\":\"Ash & Sons\"")) << oracle.toStdString();
    EXPECT_TRUE(oracle.contains("\"Job Title\":\"Buyer\"")) << oracle.toStdString();

    const QString body =
        writeFile("body.txt", "Dear [FULLNAME] ([JOBTITLE], [COMPANY]) [company]\n");
    const QString markdown = writeFile("body.md", "**[COMPANY]** [LASTNAME]\n");
    for (const QStringList& form :
         {QStringList{"--body-file", body}, QStringList{"--html-file", markdown}}) {
        // Bob has no job title: sent with it empty only when told so.
        const Outcome o =
            run(QStringList{"--subject", "News for [COMPANY]", "--resend", "--allow-empty"} + form);
        ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    }
    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(QString::fromUtf8(bulktest::partContent(messages[0].mime, 0)).replace("\r\n", "\n"),
              "Dear Ann Ash (Buyer, Ash & Sons) [company]\n");
    EXPECT_EQ(QString::fromUtf8(bulktest::partContent(messages[1].mime, 0)).replace("\r\n", "\n"),
              QString::fromUtf8("Dear Bob Bow (, Bäckerei Bow) [company]\n"));
    EXPECT_EQ(messages[0].mime["subject"].toString(), "News for Ash & Sons");
    EXPECT_EQ(messages[3].mime["subject"].toString(), QString::fromUtf8("News for Bäckerei Bow"));
    const QJsonObject formatted = messages[2].mime["tree"].toObject();
    EXPECT_EQ(testpeers::mimeText(testpeers::mimeChild(formatted, 0)), "Ash & Sons Ash\n");
    EXPECT_TRUE(testpeers::mimeText(testpeers::mimeChild(formatted, 1))
                    .contains("<strong>Ash &amp; Sons</strong> Ash"));
}

TEST_F(TessalySend, AClientNameFullOfHtmlAndLineBreaksAddsNoHeaderAndNoPart) {
    startPeer();
    const QString name =
        "<img src=x onerror=alert(1)>\r\nBcc: eve@example.net\r\nContent-Type: text/html\r\n\r\n"
        "--=-\r\n=?utf-8?b?RXZl?=";
    makeDatabase({{name, "ann@example.com"}});
    const QString markdown = writeFile("body.md", "Dear **[FULLNAME]**,\n\nhello.\n");
    const Outcome o = run({"--subject", "Hi", "--html-file", markdown});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject& mime = messages[0].mime;
    EXPECT_EQ(messages[0].rcptTos, QStringList{"ann@example.com"});
    EXPECT_FALSE(mime["has_bcc_header"].toBool());
    EXPECT_TRUE(mime["defects"].toArray().isEmpty());
    const QJsonObject tree = mime["tree"].toObject();
    EXPECT_EQ(testpeers::mimeShape(tree), "multipart/alternative(text/plain,text/html)");
    QString plainName = name;
    plainName.replace("\r\n", "\n");
    EXPECT_EQ(testpeers::mimeText(testpeers::mimeChild(tree, 0)),
              "Dear " + plainName + ",\n\nhello.\n");
    const QString html = testpeers::mimeText(testpeers::mimeChild(tree, 1));
    EXPECT_FALSE(html.contains("<img")) << html.toStdString();
    EXPECT_TRUE(html.contains("<strong>&lt;img src=x onerror=alert(1)&gt;\nBcc: eve@example.net"));
}

// The plain-text mailing is written byte for byte as before the formatted one was added:
// the same inputs as the reference message, which the program wrote before that change,
// give the same text, once the Date, the Message-ID and the random boundary are set aside.
TEST_F(TessalySend, APlainMailingIsWrittenAsBefore) {
    setup.Port = "25";
    makeDatabase({{QString::fromUtf8("Zoë Ålund"), "zoe@example.com"}});
    const QString body = writeFile(
        "body.txt", QByteArray("Dear [FULLNAME],\n\n.a line with a dot\n[fullname] [COMPANY]\n") +
                        QByteArray(1200, 'x') + "\nEnde\n");
    const QString attachment =
        writeFile(QString::fromUtf8("Prüfbericht März.pdf"), "%PDF-1.4\n%%EOF\n");
    const Outcome o = run({"--dry-run", "--subject", QString::fromUtf8("Grüße"), "--body-file",
                           body, "--attach", attachment, "--from", "sender@example.com"});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    QString text = o.out.join('\n');
    static const QRegularExpression date("^Date: [^\n]*$", QRegularExpression::MultilineOption);
    static const QRegularExpression id("^Message-ID: <[^>]*>", QRegularExpression::MultilineOption);
    static const QRegularExpression boundary("=-[A-Za-z0-9]{24}");
    text.replace(date, "Date: DATE").replace(id, "Message-ID: ID").replace(boundary, "BOUNDARY");
    text.replace(dir.path(), "DIR");
    const QString reference =
        QString::fromLatin1(TESSALY_SOURCE_DIR "/tests/sendrun/data/plain-message.txt");
    if (qEnvironmentVariableIsSet("TESSALY_WRITE_REFERENCE")) {  // how the reference was made
        QFile out(reference);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    QFile expected(reference);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << reference.toStdString();
    EXPECT_EQ(text, QString::fromUtf8(expected.readAll()));
}

// The send log tells mailings apart by their formatted body too: a second invitation with
// the same subject is no repeat of the first, while the same one again is.
TEST_F(TessalySend, TwoFormattedMailingsOfOneSubjectAreTwoMailings) {
    startPeer();
    makeDatabase({{"Ann Ash", "ann@example.com"}});
    const QString first = writeFile("first.md", "Come on **Monday**.\n");
    const QString second = writeFile("second.md", "Come on **Tuesday**.\n");
    for (const QString& file : {first, second, second}) {
        const Outcome o = run({"--subject", "Invitation", "--html-file", file});
        ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    }
    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(testpeers::mimeText(testpeers::mimeChild(messages[1].mime["tree"].toObject(), 0))
                    .contains("Tuesday"));
}

TEST_F(TessalySend, APictureThatCannotBeReadStopsTheRunBeforeAnythingIsSent) {
    startPeer();
    makeDatabase({{"Ann Ash", "ann@example.com"}});
    const QString markdown = writeFile("body.md", "Hi ![logo](missing/logo.png)\n");
    const Outcome o = run({"--subject", "Hi", "--html-file", markdown});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err.trimmed(), "tessaly-send: The picture " + dir.filePath("missing/logo.png") +
                                   " could not be read");
    EXPECT_EQ(peer->messageCount(), 0);
    EXPECT_TRUE(run({"--history"}).out.isEmpty()) << "no mailing was begun in the send log";
}

// Under a German locale the date and time in a formatted body use its separators, as in a
// plain one.
TEST_F(TessalySend, AFormattedBodyFillsTheDateAsThePlainOneDoes) {
    startPeer();
    makeDatabase({{"Ann Ash", "ann@example.com"}});
    const QString markdown = writeFile("body.md", "Am [DATE] um [TIME]\n");
    const QString body = writeFile("body.txt", "Am [DATE] um [TIME]\n");
    qputenv("LANG", "de_DE.UTF-8");
    const Outcome formatted = run({"--subject", "Termin", "--html-file", markdown});
    const Outcome plain = run({"--subject", "Termin", "--body-file", body});
    qunsetenv("LANG");
    ASSERT_EQ(formatted.exitCode, 0) << formatted.err.toStdString();
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 2);
    static const QRegularExpression german(
        "^Am \\d\\d\\.\\d\\d\\.\\d{4} um \\d\\d:\\d\\d:\\d\\d\n$");
    EXPECT_TRUE(german
                    .match(testpeers::mimeText(
                        testpeers::mimeChild(messages[0].mime["tree"].toObject(), 0)))
                    .hasMatch())
        << testpeers::mimeText(testpeers::mimeChild(messages[0].mime["tree"].toObject(), 0))
               .toStdString();
    const QString plainText =
        QString::fromUtf8(bulktest::partContent(messages[1].mime, 0)).replace("\r\n", "\n");
    EXPECT_TRUE(german.match(plainText).hasMatch()) << plainText.toStdString();
}

namespace {

QJsonArray mailbox(const QString& name, const QString& address) {
    return QJsonArray{name, address};
}

// The file of each message's one attachment, by recipient.
QHash<QString, QByteArray> attachmentsByRecipient(const QList<bulktest::BulkPeer::Message>& all) {
    QHash<QString, QByteArray> files;
    for (const auto& m : all) {
        const QJsonArray parts = m.mime["parts"].toArray();
        for (const QJsonValue& part : parts)
            if (!part.toObject()["filename"].toString().isEmpty())
                files[m.rcptTos.value(0)] =
                    QByteArray::fromBase64(part.toObject()["payload_base64"].toString().toLatin1());
    }
    return files;
}

}  // namespace

TEST_F(TessalySend, AReplyToGoesOutAsOneMailboxAndABadOneStopsTheRunBeforeAnything) {
    startPeer();
    makeDatabase({{"Ann Ash", "ann@example.com"}});
    const QString body = writeFile("body.txt", "Hello\n");
    struct Case {
        const char* replyTo;
        QJsonArray expected;  // empty: no message
    };
    const Case cases[] = {
        {"replies@example.com", QJsonArray{mailbox("", "replies@example.com")}},
        {"Front Desk <desk@example.com>", QJsonArray{mailbox("Front Desk", "desk@example.com")}},
        {"=?utf-8?q?B=C3=BCro?= <buero@example.com>",
         QJsonArray{mailbox(QString::fromUtf8("Büro"), "buero@example.com")}},
        {"a@example.com, b@example.com", {}},
        {"desk@example.com\r\nBcc: eve@example.net", {}},
        {"not an address", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replyTo);
        const qsizetype before = peer->messages().size();
        const Outcome o =
            run({"--subject", "Hi", "--body-file", body, "--reply-to", c.replyTo, "--resend"});
        const auto messages = peer->messages();
        if (c.expected.isEmpty()) {
            EXPECT_EQ(o.exitCode, 2);
            EXPECT_EQ(messages.size(), before);
            const QString said = o.out.join('\n') + o.err;
            EXPECT_TRUE(said.contains("The Reply-To")) << said.toStdString();
            continue;
        }
        ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
        ASSERT_EQ(messages.size(), before + 1);
        EXPECT_EQ(messages.last().mime["reply_to"].toArray(), c.expected);
        EXPECT_EQ(messages.last().rcptTos, QStringList{"ann@example.com"});
        EXPECT_FALSE(messages.last().mime["has_bcc_header"].toBool());
    }
}

TEST_F(TessalySend, ATestGoesToTheTestAddressOnlyFilledForTheChosenClientAndIsNotLogged) {
    startPeer();
    makeDatabaseWithColumns(
        {"Company"},
        {{{"FullName", "Dr. Ann Ash"}, {"Email", "ann@example.com"}, {"Company", "Ash & Sons"}},
         {{"FullName", "Bob Bow"}, {"Email", "bob@example.com"}, {"Company", "Bow Ltd"}}});
    const QString body = writeFile("body.txt", "Dear [FIRSTNAME] of [COMPANY]\n");
    const Outcome o = run({"--subject", "News for [COMPANY]", "--body-file", body, "--ids",
                           QString::number(ids[1]), "--reply-to", "desk@example.com", "--test-to",
                           "me@example.org"});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString() << o.out.join('\n').toStdString();
    EXPECT_TRUE(o.out.contains("The test email has been sent")) << o.out.join('\n').toStdString();
    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].rcptTos, QStringList{"me@example.org"});
    EXPECT_EQ(messages[0].mime["to"].toArray(), QJsonArray{"me@example.org"});
    EXPECT_EQ(messages[0].mime["subject"].toString(), "[TEST] News for Bow Ltd");
    EXPECT_EQ(QString::fromUtf8(bulktest::partContent(messages[0].mime, 0)).replace("\r\n", "\n"),
              "Dear Bob of Bow Ltd\n");
    EXPECT_EQ(messages[0].mime["reply_to"].toArray(), QJsonArray{mailbox("", "desk@example.com")});

    // Not a mailing: no send log is made, and the real run afterwards is not held back as a
    // repeat of the test.
    EXPECT_FALSE(QFile::exists(dir.filePath("state/tessaly/send-log.sqlite")));
    const Outcome real = run({"--subject", "News for [COMPANY]", "--body-file", body});
    ASSERT_EQ(real.exitCode, 0) << real.err.toStdString();
    EXPECT_EQ(delivered(),
              (QStringList{"me@example.org", "bob@example.com", "ann@example.com"}));  // by name
}

TEST_F(TessalySend, ATestToAnAddressThatIsNotOneMailboxSendsNothing) {
    startPeer();
    makeDatabase({{"Ann Ash", "ann@example.com"}});
    for (const char* to :
         {"me@example.org, eve@example.net", "me@example.org\r\nRCPT TO:<x@y>", "nobody"}) {
        SCOPED_TRACE(to);
        const Outcome o = run({"--subject", "Hi", "--test-to", to});
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_TRUE(o.err.contains("The test address")) << o.err.toStdString();
    }
    EXPECT_TRUE(peer->messages().isEmpty());
}

TEST_F(TessalySend, ASavedMailingSendsItsSubjectBodyAttachmentsAndReplyTo) {
    startPeer();
    makeDatabase({{"Ann Ash", "ann@example.com"}});
    const QString pdf = writeFile("terms.pdf", "%PDF-1.4\n%%EOF\n");
    const QString file =
        writeFile("news.mailing", QJsonDocument(QJsonObject{{"format", "tessaly-mailing"},
                                                            {"version", 1},
                                                            {"saved", "2026-12-01T10:00:00.000Z"},
                                                            {"subject", "News for [FIRSTNAME]"},
                                                            {"body", ""},
                                                            {"markdown", "Dear **[FIRSTNAME]**\n"},
                                                            {"attachments", QJsonArray{pdf}},
                                                            {"replyTo", "Desk <desk@example.com>"},
                                                            {"pace", 0}})
                                      .toJson());
    const Outcome o = run({"--mailing", file});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].mime["subject"].toString(), "News for Ann");
    const QJsonObject tree = messages[0].mime["tree"].toObject();
    EXPECT_EQ(testpeers::mimeShape(tree),
              "multipart/mixed(multipart/alternative(text/plain,text/html),"
              "application/pdf)");
    EXPECT_TRUE(testpeers::mimeText(testpeers::mimeChild(testpeers::mimeChild(tree, 0), 1))
                    .contains("<strong>Ann</strong>"));
    EXPECT_EQ(messages[0].mime["reply_to"].toArray(),
              QJsonArray{mailbox("Desk", "desk@example.com")});

    // A file of another version, or not a mailing, is refused before anything is sent.
    const QString later = writeFile(
        "later.mailing",
        R"({"format": "tessaly-mailing", "version": 2, "saved": "2026-12-01T10:00:00Z"})");
    const QString other = writeFile("other.mailing", R"({"subject": "x"})");
    for (const QString& refused : {later, other}) {
        const Outcome r = run({"--mailing", refused});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_FALSE(r.err.isEmpty());
    }
    // A message a mail program saved: its text part alone can go from here; one with an HTML
    // part is refused and sent to the window.
    const QString textOnly =
        writeFile("text.eml",
                  "From: a@example.com\r\nSubject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=\r\n"
                  "Reply-To: desk@example.com\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
                  "Hello [FIRSTNAME]\r\n");
    const Outcome fromMessage = run({"--mailing", textOnly});
    ASSERT_EQ(fromMessage.exitCode, 0) << fromMessage.err.toStdString();
    ASSERT_EQ(peer->messages().size(), 2);
    EXPECT_EQ(peer->messages()[1].mime["subject"].toString(), QString::fromUtf8("Grüße"));
    EXPECT_EQ(
        QString::fromUtf8(bulktest::partContent(peer->messages()[1].mime, 0)).replace("\r\n", "\n"),
        "Hello Ann\n");
    const QString formatted =
        writeFile("formatted.eml",
                  "From: a@example.com\r\nSubject: Hi\r\nContent-Type: text/html\r\n\r\n"
                  "<p>Hi</p>\r\n");
    const Outcome refused = run({"--mailing", formatted});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("composition window")) << refused.err.toStdString();

    const Outcome both = run({"--mailing", file, "--subject", "x"});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_EQ(peer->messages().size(), 2);
}

// Under a German locale a test that cannot connect says so in the test's words, a time-out
// gives the time-out warning (told by its kind, not by words that follow the locale), and
// neither begins a mailing.
TEST_F(TessalySend, ATestThatCannotConnectSaysWhyUnderAGermanLocaleAndLogsNothing) {
    testpeers::UnansweredListener unanswered;
    struct Case {
        const char* name;
        int port;
        const char* said;
    };
    const Case cases[] = {
        {"refused", testpeers::UnansweredListener::closedPort(),
         "tessaly-send: The test email could not be sent. Error: "},
        {"unanswered", unanswered.port(),
         "tessaly-send: The connection has timed out, please check your firewall settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup.Port = QString::number(c.port);
        makeDatabase({{"Ann Ash", "ann@example.com"}});
        qputenv("LANG", "de_DE.UTF-8");
        qputenv("LC_ALL", "de_DE.UTF-8");
        const Outcome o = run({"--subject", "Hi", "--test-to", "me@example.org", "--timeout", "1"});
        qunsetenv("LC_ALL");
        qunsetenv("LANG");
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_TRUE(o.err.startsWith(c.said)) << o.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("state/tessaly/send-log.sqlite")));
        QFile::remove(database);
    }
}

// A placeholder that names nothing, anywhere, stops the run before anything is connected;
// --as-typed sends such words as they stand (a tag such as [URGENT]).
TEST_F(TessalySend, APlaceholderThatNamesNothingSendsNothingAndIsNamed) {
    startPeer();
    makeDatabase(kClients);
    const QString body = writeFile("body.txt", "Dear [FULLNAME] [sic] [1]\n");
    const QString typo = writeFile("typo.txt", "Dear [FULNAME]\n");
    const QList<QStringList> cases = {
        {"--subject", "News for [FULNAME]", "--body-file", body},
        {"--subject", "News", "--body-file", typo},
        {"--subject", "News", "--body-file", body, "--attach", dir.filePath("[FULNAME].pdf")}};
    for (const QStringList& arguments : cases) {
        const Outcome o = run(arguments);
        EXPECT_EQ(o.exitCode, 2) << o.err.toStdString();
        EXPECT_TRUE(
            o.err.contains("The placeholder [FULNAME] names nothing, so nothing was "
                           "sent. The placeholders there are: [FULLNAME], [DATE]"))
            << o.err.toStdString();
        EXPECT_TRUE(o.err.contains("--as-typed sends such words as they are typed."))
            << o.err.toStdString();
        EXPECT_FALSE(o.out.join("\n").contains("Connecting")) << o.out.join("\n").toStdString();
    }
    EXPECT_EQ(peer->messageCount(), 0);

    const Outcome tagged = run({"--subject", "[URGENT] News", "--body-file", body, "--as-typed"});
    EXPECT_EQ(tagged.exitCode, 0) << tagged.err.toStdString();
    EXPECT_EQ(peer->messageCount(), kClients.size());
    EXPECT_EQ(peer->messages().value(0).mime["subject"].toString(), "[URGENT] News");
}

// Clients without a value: listed and nothing sent, unless --allow-empty.
TEST_F(TessalySend, ClientsWithoutAValueStopTheRunUnlessAllowedEmpty) {
    startPeer();
    makeDatabaseWithColumns(
        {"Company"},
        {{{"FullName", "Ann Ash"}, {"Email", "ann@example.com"}, {"Company", "Ash & Sons"}},
         {{"FullName", "Bob Bow"}, {"Email", "bob@example.com"}},
         {{"FullName", "Cid Cole"}, {"Email", "cid@example.com"}}});
    const QString body = writeFile("body.txt", "Dear [FULLNAME] of [COMPANY]\n");
    const Outcome stopped = run({"--subject", "News", "--body-file", body});
    EXPECT_EQ(stopped.exitCode, 2);
    EXPECT_TRUE(
        stopped.err.contains("Nothing was sent: 2 ticked clients have no COMPANY; --allow-empty "
                             "sends to them with it empty:"))
        << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.contains(QString("  %1 Bob Bow <bob@example.com>").arg(ids[1])));
    EXPECT_TRUE(stopped.err.contains(QString("  %1 Cid Cole <cid@example.com>").arg(ids[2])));
    EXPECT_FALSE(stopped.err.contains("Ann Ash"));
    EXPECT_EQ(peer->messageCount(), 0);

    const Outcome sent = run({"--subject", "News", "--body-file", body, "--allow-empty"});
    EXPECT_EQ(sent.exitCode, 0) << sent.err.toStdString();
    ASSERT_EQ(peer->messageCount(), 3);
    EXPECT_EQ(QString::fromUtf8(bulktest::partContent(peer->messages()[1].mime, 0)).trimmed(),
              "Dear Bob Bow of");
}

// Each client gets its own file; one missing, one whose value climbs out of the folder and
// one whose file is a link out of it are listed and nothing is sent, unless --skip-missing
// leaves them out. The send log records each client's file and its digest.
TEST_F(TessalySend, EachClientGetsItsOwnAttachmentAndNoFileFromOutsideTheFolder) {
    startPeer();
    makeDatabaseWithColumns(
        {"Company"},
        {{{"FullName", "Ann Ash"}, {"Email", "ann@example.com"}, {"Company", "Ash"}},
         {{"FullName", "Bob Bow"}, {"Email", "bob@example.com"}, {"Company", "Bow"}},
         {{"FullName", "Cid Cole"}, {"Email", "cid@example.com"}, {"Company", "../../.ssh/id_rsa"}},
         {{"FullName", "Dan Dee"}, {"Email", "dan@example.com"}, {"Company", "Dee"}},
         {{"FullName", "Eve Eck"}, {"Email", "eve@example.com"}, {"Company", "Eck"}}});
    const QString secret = writeFile("secret.txt", "PRIVATE KEY");
    QDir().mkpath(dir.filePath("invoices"));
    const QString ash = writeFile("invoices/Ash.txt", "invoice of Ash");
    const QString bow = writeFile("invoices/Bow.txt", "invoice of Bow");
    const QString eck = writeFile("invoices/Eck.txt", "invoice of Eck");
    ASSERT_TRUE(QFile::remove(eck));
    ASSERT_TRUE(QFile::link(secret, eck));  // Eve's file is a link out of the folder
    // Dan's file is missing.
    const QString body = writeFile("body.txt", "Dear [FULLNAME], your invoice.\n");
    const QStringList arguments = {"--subject", "Invoice",  "--body-file",
                                   body,        "--attach", dir.filePath("invoices/[COMPANY].txt")};

    const Outcome stopped = run(arguments);
    EXPECT_EQ(stopped.exitCode, 2);
    EXPECT_EQ(peer->messageCount(), 0);
    EXPECT_TRUE(
        stopped.err.contains("3 ticked clients cannot be sent their own attachment; "
                             "--skip-missing leaves them out:"))
        << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.contains(
        QString("%1 Cid Cole <cid@example.com>: its COMPANY \"../../.ssh/id_rsa\" would lead")
            .arg(ids[2])));
    EXPECT_TRUE(stopped.err.contains(QString("%1 Dan Dee <dan@example.com>: %2 is not there")
                                         .arg(ids[3])
                                         .arg(dir.filePath("invoices/Dee.txt"))));
    EXPECT_TRUE(stopped.err.contains(
        QString("%1 Eve Eck <eve@example.com>: %2 leads out of its folder").arg(ids[4]).arg(eck)))
        << stopped.err.toStdString();

    // --dry-run shows the first chosen client's own file, or why it has none.
    const Outcome dryAnn =
        run(arguments + QStringList{"--dry-run", "--ids", QString::number(ids[0])});
    EXPECT_EQ(dryAnn.exitCode, 0) << dryAnn.err.toStdString();
    EXPECT_TRUE(dryAnn.out.join("\n").contains("filename=Ash.txt"))
        << dryAnn.out.join("\n").toStdString();
    const Outcome dryCid =
        run(arguments + QStringList{"--dry-run", "--ids", QString::number(ids[2])});
    EXPECT_EQ(dryCid.exitCode, 2);
    EXPECT_TRUE(dryCid.err.contains(QString("client %1: its COMPANY").arg(ids[2])))
        << dryCid.err.toStdString();

    const Outcome sent = run(arguments + QStringList{"--skip-missing"});
    EXPECT_EQ(sent.exitCode, 0) << sent.err.toStdString();
    EXPECT_EQ(delivered(), (QStringList{"ann@example.com", "bob@example.com"}));
    const QHash<QString, QByteArray> files = attachmentsByRecipient(peer->messages());
    EXPECT_EQ(files.value("ann@example.com"), "invoice of Ash");
    EXPECT_EQ(files.value("bob@example.com"), "invoice of Bow");
    for (const auto& m : peer->messages())
        EXPECT_FALSE(QFile(m.file).open(QIODevice::ReadOnly) &&
                     QFile(m.file).readAll().contains("PRIVATE"));
    EXPECT_TRUE(sent.out.contains("Skipped: cid@example.com (no attachment of its own)"));

    const mail::SendLog log(dir.filePath("state/tessaly/send-log.sqlite"));
    const QList<mail::MailingEntry> mailings = log.mailings(0);
    ASSERT_EQ(mailings.size(), 1);  // the stopped run left no entry
    const auto ashFiles = log.clientAttachments(mailings[0].id, ids[0]);
    ASSERT_EQ(ashFiles.size(), 1);
    EXPECT_EQ(ashFiles[0].path, ash);
    EXPECT_EQ(ashFiles[0].digest, mail::FileDigest(ash));
    EXPECT_EQ(log.clientAttachments(mailings[0].id, ids[1]).value(0).path, bow);
    EXPECT_TRUE(log.clientAttachments(mailings[0].id, ids[2]).isEmpty());

    // Next month, the same mailing with Ann's new invoice: Ann gets it, Bob (the same file)
    // already has it and is left out.
    writeFile("invoices/Ash.txt", "next invoice of Ash");
    const Outcome next = run(arguments + QStringList{"--skip-missing"});
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    ASSERT_EQ(peer->messageCount(), 3);
    EXPECT_EQ(peer->messages()[2].rcptTos, QStringList{"ann@example.com"});
    EXPECT_EQ(attachmentsByRecipient({peer->messages()[2]}).value("ann@example.com"),
              "next invoice of Ash");
    EXPECT_TRUE(next.out.contains("Skipped: bob@example.com (already received this mailing)"))
        << next.out.join("\n").toStdString();

    // Nobody left: said so, not "already has this mailing", and the run counts as not started.
    const Outcome none = run({"--subject", "Invoice", "--body-file", body, "--attach",
                              dir.filePath("gone/[COMPANY].txt"), "--skip-missing"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains("Nothing was sent: every ticked client was left out."))
        << none.err.toStdString();
    EXPECT_EQ(peer->messageCount(), 3);
}

// Scripts read what tessaly-send prints: under a German desktop, with the German translations
// built, its lines are the English ones byte for byte, the server's words as they came, and
// its numbers plain digits.
TEST_F(TessalySend, PrintsTheSameEnglishLinesUnderAGermanDesktop) {
    startPeer({"--refuse", "cid@example.com"});
    makeDatabase(kClients + QList<Client>{{"Two Boxes", "eve@example.com, x@example.com"}});
    const QStringList english = {"LC_ALL=C", "LANG=C"};
    const QStringList german = {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"};
    // Each mailing in a send log of its own, so that neither finds the other's deliveries.
    const Outcome inEnglish =
        run({"--subject", "Hi"}, english + QStringList{"XDG_STATE_HOME=" + dir.filePath("en")});
    const Outcome inGerman =
        run({"--subject", "Hi"}, german + QStringList{"XDG_STATE_HOME=" + dir.filePath("de")});
    EXPECT_EQ(inEnglish.exitCode, 1);
    EXPECT_TRUE(inEnglish.bytes.contains("The message was not sent: ")) << inEnglish.bytes.data();
    EXPECT_TRUE(inEnglish.bytes.contains("Email successfully sent: ")) << inEnglish.bytes.data();
    EXPECT_EQ(inGerman.bytes.toStdString(), inEnglish.bytes.toStdString());

    const QStringList history = {"--history"};
    const QStringList log = {"XDG_STATE_HOME=" + dir.filePath("de")};
    EXPECT_EQ(run(history, german + log).bytes.toStdString(),
              run(history, english + log).bytes.toStdString());
}

// The network layer's words for a dropped connection and a refused one are printed in
// English under a German desktop too, byte for byte as under an English one.
TEST_F(TessalySend, PrintsTheNetworkLayersWordsInEnglishUnderAGermanDesktop) {
    const struct {
        const char* name;
        QStringList peer;
        bool closed;  // the peer stops before the run: its port refuses the connection
        const char* printed;
    } cases[] = {
        {"dropped", {"--drop-after", "1"}, false, "The server closed the connection."},
        {"refused", {}, true, "the connection was refused (is the server name and port right?)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray printed[2];
        int i = 0;
        for (const QStringList& desktop : {QStringList{"LC_ALL=C", "LANG=C"},
                                           QStringList{"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"}}) {
            startPeer(c.peer);  // a peer of its own: it drops one connection only
            QFile::remove(dir.filePath("clients.mdb"));  // made again with the peer's port
            makeDatabase(kClients);
            if (c.closed) peer.reset();
            const QString log =
                "XDG_STATE_HOME=" + dir.filePath(QString("%1-%2").arg(c.name).arg(i));
            // The port differs between the two runs; the rest of each line must not.
            printed[i] = run({"--subject", "Hi"}, desktop + QStringList{log})
                             .bytes.replace(setup.Port.toString().toLatin1(), "PORT");
            ++i;
        }
        EXPECT_TRUE(printed[0].contains(c.printed)) << printed[0].toStdString();
        EXPECT_EQ(printed[1].toStdString(), printed[0].toStdString());
    }
}

TEST_F(TessalySend, CountsPastAThousandInPlainDigitsUnderAGermanDesktop) {
    startPeer();
    QList<Client> clients;
    for (int i = 1; i <= 1001; ++i)
        clients.append(
            {QString("C%1").arg(i, 4, 10, QChar('0')), QString("c%1@example.com").arg(i)});
    makeDatabase(clients);
    const Outcome o = run({"--subject", "Hi"}, {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains("Email successfully sent: c1001@example.com (1001 of 1001)"))
        << o.bytes.right(400).toStdString();
}
