// The send log through tessaly-send: what a run records, skipping and resending, the
// history listings, a damaged or unwritable log, and runs killed at random moments.
// Real database files, the bulk SMTP peer on loopback, the log read back with SQLite.

#include "BulkTestKit.h"

#include "SmtpPeers.h"
#include "UnansweredListener.h"
#include "mail/SendLog.h"
#include "mail/SendLogRecorder.h"
#include "mail/SendRun.h"
#include "mail/SmtpSession.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <memory>
#include <random>

using testsupport::Client;

namespace {

struct Outcome {
    int exitCode = -1;
    QStringList out;
    QString err;
};

class SendHistory : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        logPath = dir.filePath("state/tessaly/send-log.sqlite");
    }

    void startPeer(const QStringList& options = {}) {
        peer = std::make_unique<bulktest::BulkPeer>(options);
        QString error;
        ASSERT_TRUE(peer->start(&error)) << error.toStdString();
        setup.Port = QString::number(peer->port());
    }

    void makeDatabase(const QList<Client>& clients) {
        database = dir.filePath("clients.mdb");
        const auto scratch = testsupport::ScratchDatabase::at(database, clients);
        scratch.addSetupRow(setup);
        ids = scratch.ids();
        QFile ini(dir.filePath("ORVESSA.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nDBPath=" + database.toUtf8() + "\nEchoHost=127.0.0.1\n");
        body = writeFile("body.txt", "Dear [FULLNAME],\nour news.\n");
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    void prepare(QProcess& process, const QStringList& arguments, const QString& stateHome = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_DIRS", dir.path());
        env.insert("XDG_STATE_HOME", stateHome.isEmpty() ? dir.filePath("state") : stateHome);
        if (!locale.isEmpty()) {
            env.insert("LANG", locale);
            env.insert("LC_ALL", locale);
        }
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(TESSALY_SEND_TOOL));
        process.setArguments(arguments);
    }

    Outcome run(const QStringList& arguments, const QString& stateHome = {}) {
        QProcess process;
        prepare(process, arguments, stateHome);
        process.start();
        EXPECT_TRUE(process.waitForFinished(60000));
        Outcome o;
        o.exitCode = process.exitCode();
        o.out = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        o.err = QString::fromUtf8(process.readAllStandardError());
        return o;
    }

    Outcome send(const QStringList& extra = {}) {
        return run(QStringList{"--subject", "News", "--body-file", body} + extra);
    }

    // Recipient -> Message-IDs of the messages the peer took for it.
    QHash<QString, QStringList> received() const {
        static const QRegularExpression messageId(
            "^Message-ID: <([^>]+)>",
            QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression to("^To: (\\S+)", QRegularExpression::MultilineOption);
        QHash<QString, QStringList> byRecipient;
        for (const QString& path : peer->messageFiles()) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            byRecipient[to.match(text).captured(1)].append(messageId.match(text).captured(1));
        }
        return byRecipient;
    }

    static QList<Client> numberedClients(int count) {
        QList<Client> clients;
        for (int i = 0; i < count; ++i)
            clients.append({QString("Client %1").arg(i, 3, 10, QChar('0')),
                            QString("c%1@example.com").arg(i)});
        return clients;
    }

    // Starts a run and waits until its first message has been sent.
    void startAndWaitForTheFirstMessage(QProcess& process, const QStringList& extra = {}) {
        prepare(process, QStringList{"--subject", "News", "--body-file", body} + extra);
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000));
        QElapsedTimer wait;
        wait.start();
        while (peer->messageCount() == 0 && process.state() == QProcess::Running &&
               wait.elapsed() < 20000)
            process.waitForFinished(20);
        ASSERT_EQ(process.state(), QProcess::Running);
    }

    // Outcome name -> clients of every mailing, and every mailing's counts add up to its
    // clients.
    QList<mail::MailingEntry> mailingsAddingUp() const {
        mail::SendLog log(logPath);
        const QList<mail::MailingEntry> mailings = log.mailings(0);
        for (const mail::MailingEntry& m : mailings)
            EXPECT_EQ(m.sent + m.failed + m.unknown + m.notTried, log.attempts(m.id).size())
                << "mailing " << m.id;
        return mailings;
    }

    // Each client's last word in the log (not "not tried"), over every run.
    static QHash<QString, mail::AttemptEntry> lastWords(const mail::SendLog& log) {
        QHash<QString, mail::AttemptEntry> lastWord;
        for (const mail::MailingEntry& m : log.mailings(0))  // newest first
            for (const mail::AttemptEntry& a : log.attempts(m.id))
                if (a.outcome != mail::Outcome::NotTried && !lastWord.contains(a.address))
                    lastWord.insert(a.address, a);
        return lastWord;
    }

    int idOf(const QString& email) const {
        for (int i = 0; i < kClients.size(); ++i)
            if (kClients[i].email == email) return ids[i];
        return -1;
    }

    static const QList<Client> kClients;
    QString locale;  // LANG and LC_ALL of the runs; empty: the test's own
    QTemporaryDir dir;
    QString logPath;
    std::unique_ptr<bulktest::BulkPeer> peer;
    testsupport::SetupRow setup = bulktest::loopbackSetup();
    QString database;
    QString body;
    QList<int> ids;
};

}  // namespace

const QList<Client> SendHistory::kClients = {{"Dan Dee", "dan@example.com"},
                                             {"Ann Ash", "ann@example.com"},
                                             {"Cid Cole", "cid@example.com"},
                                             {"Bob Bow", "bob@example.com"}};

namespace {

QStringList outcomesOf(const QList<mail::AttemptEntry>& attempts) {
    QStringList list;
    for (const mail::AttemptEntry& a : attempts)
        list.append(a.address + " " + mail::OutcomeText(a.outcome));
    return list;
}

}  // namespace

TEST_F(SendHistory, ARunWithAFailureIsRecordedWithRepliesAndTheMessageIdsSent) {
    startPeer({"--refuse", "cid@example.com"});
    makeDatabase(kClients);
    const QString attachment = writeFile("plan.txt", "the plan\n");
    const Outcome o = send({"--attach", attachment});
    ASSERT_EQ(o.exitCode, 1) << o.err.toStdString();

    mail::SendLog log(logPath);
    const QList<mail::MailingEntry> mailings = log.mailings(0);
    ASSERT_EQ(mailings.size(), 1);
    const mail::MailingEntry& m = mailings[0];
    EXPECT_EQ(m.key.subject, "News");
    EXPECT_EQ(m.key.from, "sender@example.com");
    EXPECT_EQ(m.key.databaseFile, QFileInfo(database).canonicalFilePath());
    EXPECT_EQ(m.server, "127.0.0.1");
    ASSERT_EQ(m.attachments.size(), 1);
    EXPECT_EQ(m.attachments[0].path, attachment);
    EXPECT_EQ(m.attachments[0].digest, mail::FileDigest(attachment));
    EXPECT_EQ(m.key.digest.size(), 64);
    EXPECT_EQ((QList<int>{m.sent, m.failed, m.unknown, m.notTried}), (QList<int>{3, 1, 0, 0}));
    // The body is kept once as written, placeholders and all; no filled message is kept.
    EXPECT_EQ(log.bodyOf(m.id), "Dear [FULLNAME],\nour news.\n");
    QFile raw(logPath);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("Dear Ann Ash"));

    const QList<mail::AttemptEntry> attempts = log.attempts(m.id);
    EXPECT_EQ(outcomesOf(attempts),
              (QStringList{"ann@example.com sent", "bob@example.com sent", "cid@example.com failed",
                           "dan@example.com sent"}));
    const QHash<QString, QStringList> got = received();
    for (const mail::AttemptEntry& a : attempts) {
        SCOPED_TRACE(a.address.toStdString());
        EXPECT_EQ(a.clientId, idOf(a.address));
        if (a.outcome == mail::Outcome::Sent) {
            EXPECT_EQ(got.value(a.address), QStringList{a.messageId});
            EXPECT_EQ(a.reply, "250 Message accepted");
        } else {
            EXPECT_TRUE(a.reply.contains("Mailbox unavailable")) << a.reply.toStdString();
        }
        EXPECT_LE(qAbs(a.when.secsTo(QDateTime::currentDateTimeUtc())), 120);
    }
}

TEST_F(SendHistory, SkipSentIsTheDefaultAndResendSendsAgain) {
    startPeer();
    makeDatabase(kClients);
    ASSERT_EQ(send({"--ids", QString("%1,%2").arg(ids[0]).arg(ids[1])}).exitCode, 0);
    ASSERT_EQ(peer->messageCount(), 2);

    // Everyone now: the two who have it are listed and left out.
    const Outcome again = send();
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains("Skipped: ann@example.com (already received this mailing)"));
    EXPECT_TRUE(again.out.contains("Skipped: dan@example.com (already received this mailing)"));
    EXPECT_EQ(received().keys().size(), 4);
    EXPECT_EQ(peer->messageCount(), 4);

    const Outcome nothingLeft = send({"--skip-sent"});
    EXPECT_EQ(nothingLeft.exitCode, 0);
    EXPECT_TRUE(nothingLeft.out.contains(
        "Every chosen client already has this mailing; nothing was sent."));
    EXPECT_EQ(peer->messageCount(), 4);

    struct Case {
        const char* name;
        QStringList arguments;
        int newMessages;
    };
    const QString otherBody = writeFile("other.txt", "Dear [FULLNAME],\nother news.\n");
    const Case cases[] = {
        {"resend", {"--resend", "--ids", QString::number(ids[2])}, 1},
        {"another subject", {"--subject", "News 2", "--ids", QString::number(ids[2])}, 1},
        {"another body", {"--body-file", otherBody, "--ids", QString::number(ids[2])}, 1},
        {"another sender", {"--from", "desk@example.com", "--ids", QString::number(ids[2])}, 1},
        {"same again", {"--ids", QString::number(ids[2])}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = peer->messageCount();
        const Outcome o = send(c.arguments);
        EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
        EXPECT_EQ(peer->messageCount() - before, c.newMessages);
    }
}

TEST_F(SendHistory, AnEarlyEndRecordsTheClientsNotTried) {
    startPeer({"--drop-after", "2", "--stop-listening"});
    makeDatabase(kClients);
    EXPECT_EQ(send().exitCode, 2);
    mail::SendLog log(logPath);
    const QList<mail::MailingEntry> mailings = log.mailings(0);
    ASSERT_EQ(mailings.size(), 1);
    EXPECT_EQ(outcomesOf(log.attempts(mailings[0].id)),
              (QStringList{"ann@example.com sent", "bob@example.com sent",
                           // The connection dropped at cid's MAIL, before the end of its
                           // message was written: the server cannot have it, so cid is not
                           // tried, like dan; never a failure.
                           "cid@example.com not tried", "dan@example.com not tried"}));
}

// The real client tells how far each message got, and that alone decides its record: dropped
// after RCPT is not sent, dropped or met by silence after the final "." may have arrived, only a
// refusal read from the server is a failure. The next run with the defaults mails the ones
// not sent and the failed ones, never the unknown ones. The same under a German locale, whose
// system texts differ: a connection attempt that times out still gives the time-out warning.
TEST_F(SendHistory, HowFarEachMessageGotDecidesItsRecordAndTheDefaultsNeverMailTheUnknownAgain) {
    const QList<Client> clients = {{"Ann Ash", "ann@example.com"},  {"Bob Bow", "bob@example.com"},
                                   {"Cid Cole", "cid@example.com"}, {"Dan Dee", "dan@example.com"},
                                   {"Eve Eck", "eve@example.com"},  {"Fay Fox", "fay@example.com"},
                                   {"Gus Gray", "gus@example.com"}};
    for (const char* language : {"C.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(language);
        const locale_t installed = newlocale(LC_ALL_MASK, language, locale_t(nullptr));
        ASSERT_NE(installed, locale_t(nullptr))
            << "the locale is missing (scripts/install-deps generates de_DE.UTF-8)";
        freelocale(installed);
        locale = QString::fromLatin1(language);
        // Transactions counted from 1: Bob's connection drops after his RCPT, Cid's after his
        // final ".", Dan's final "." is never answered, Eve's RCPT is refused, and Gus's DATA
        // is answered with a 250 and a 554 before his message was written.
        testpeers::ScriptedPeer scripted(R"({"replies": {"EHLO": "250-peer\n250 PIPELINING"},
            "messages": {"2": {"close_at": "DATA"}, "3": {"after_final": "close"},
                         "4": {"after_final": "silent"},
                         "5": {"replies": {"RCPT": "550 5.1.1 No such user"}},
                         "7": {"replies": {"DATA": "354 Go\n250 Early\n554 No"}}}})");
        QString error;
        ASSERT_TRUE(scripted.start(&error)) << error.toStdString();
        setup.Port = QString::number(scripted.port());
        QFile::remove(dir.filePath("clients.mdb"));
        makeDatabase(clients);
        const QString subject = QStringLiteral("News %1").arg(locale);
        const QStringList arguments = {"--subject", subject, "--body-file", body, "--timeout", "2"};

        const Outcome first = run(arguments);
        EXPECT_EQ(first.exitCode, 1) << first.err.toStdString();
        const QString out = first.out.join('\n');
        EXPECT_TRUE(out.contains("Not sent: bob@example.com: The server closed the connection."))
            << out.toStdString();
        EXPECT_TRUE(
            out.contains("May have arrived: cid@example.com: The server closed the "
                         "connection."));
        EXPECT_TRUE(out.contains("May have arrived: dan@example.com: Read timed out."));
        EXPECT_TRUE(out.contains("Failed: eve@example.com: 5.1.1 No such user"));
        EXPECT_TRUE(out.contains("Not sent: gus@example.com: The server sent a reply out of turn"));
        EXPECT_FALSE(first.err.contains(mail::kExceptionPrefix)) << first.err.toStdString();
        mail::SendLog log(logPath);
        const auto mailingOf = [&] {
            for (const mail::MailingEntry& m : log.mailings(0))
                if (m.key.subject == subject) return m.id;
            return qint64(-1);
        };
        EXPECT_EQ(outcomesOf(log.attempts(mailingOf())),
                  (QStringList{"ann@example.com sent", "bob@example.com not tried",
                               "cid@example.com unknown", "dan@example.com unknown",
                               "eve@example.com failed", "fay@example.com sent",
                               "gus@example.com not tried"}));

        const qsizetype before = scripted.record().size();
        const Outcome second = run(arguments);
        EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
        const QByteArray again = scripted.record().mid(before);
        QStringList mailed;
        for (const Client& c : clients)
            if (again.contains("RCPT TO:<" + c.email.toUtf8() + ">")) mailed.append(c.email);
        EXPECT_EQ(mailed, (QStringList{"bob@example.com", "eve@example.com", "gus@example.com"}));

        testpeers::UnansweredListener unanswered;
        setup.Port = QString::number(unanswered.port());
        const QString quiet = dir.filePath("quiet.mdb");
        QFile::remove(quiet);
        testsupport::ScratchDatabase::at(quiet, clients).addSetupRow(setup);
        const Outcome timedOut =
            run({"--db", quiet, "--subject", subject, "--body-file", body, "--timeout", "1"});
        EXPECT_EQ(timedOut.exitCode, 2);
        EXPECT_EQ(timedOut.err.trimmed(), QString::fromLatin1(mail::kSmtpTimeoutWarning))
            << timedOut.err.toStdString();
    }
}

TEST_F(SendHistory, HistoryListsMailingsNewestFirstAndOneMailingsClients) {
    startPeer({"--refuse", "bob@example.com"});
    makeDatabase(kClients);
    ASSERT_EQ(send({"--ids", QString::number(ids[1])}).exitCode, 0);
    ASSERT_EQ(run({"--subject", "Second", "--body-file", body}).exitCode, 1);

    const Outcome text = run({"--history"});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    ASSERT_EQ(text.out.size(), 2);
    EXPECT_TRUE(QRegularExpression(
                    "^2  \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  sent 3, failed 1, unknown 0, "
                    "not tried 0  Second$")
                    .match(text.out[0])
                    .hasMatch())
        << text.out[0].toStdString();
    EXPECT_TRUE(text.out[1].endsWith("sent 1, failed 0, unknown 0, not tried 0  News"));
    EXPECT_EQ(run({"--history", "1"}).out.size(), 1);

    const Outcome json = run({"--history", "--json"});
    ASSERT_EQ(json.out.size(), 2);
    const QJsonObject newest = QJsonDocument::fromJson(json.out[0].toUtf8()).object();
    EXPECT_EQ(newest["id"].toInt(), 2);
    EXPECT_EQ(newest["subject"].toString(), "Second");
    EXPECT_EQ(newest["failed"].toInt(), 1);
    EXPECT_EQ(newest["not_tried"].toInt(), 0);

    const Outcome clients = run({"--history-of", "2", "--json"});
    ASSERT_EQ(clients.out.size(), 4) << clients.err.toStdString();
    const QJsonObject bob = QJsonDocument::fromJson(clients.out[1].toUtf8()).object();
    EXPECT_EQ(bob["address"].toString(), "bob@example.com");
    EXPECT_EQ(bob["outcome"].toString(), "failed");
    EXPECT_EQ(bob["client_id"].toInt(), ids[3]);
    EXPECT_TRUE(bob["reply"].toString().contains("Mailbox unavailable"));
    const Outcome clientsText = run({"--history-of", "2"});
    EXPECT_TRUE(
        clientsText.out.value(0).startsWith(QString("%1  ann@example.com  sent  ").arg(ids[1])))
        << clientsText.out.value(0).toStdString();

    const Outcome missing = run({"--history-of", "9"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains("no mailing 9")) << missing.err.toStdString();
}

// A damaged log stops the run before the first message and stays as it is; only --new-log
// keeps it aside and starts a new one.
TEST_F(SendHistory, ADamagedLogStopsTheRunUntilANewLogIsAskedFor) {
    startPeer();
    makeDatabase(kClients);
    QDir().mkpath(QFileInfo(logPath).path());
    const QByteArray garbage = QByteArray("SQLite format 3") + QByteArray(4096, '\x5a');
    writeFile("state/tessaly/send-log.sqlite", garbage);
    const auto asideFiles = [this] {
        return QDir(QFileInfo(logPath).path()).entryList({"send-log.sqlite.damaged-*"});
    };

    for (const QStringList& reading :
         {QStringList{"--history"}, QStringList{"--history-of", "1"}}) {
        const Outcome history = run(reading);
        EXPECT_EQ(history.exitCode, 2);
        EXPECT_TRUE(history.err.contains("is damaged")) << history.err.toStdString();
    }
    const Outcome refused = send();
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("Nothing was sent: the send log " + logPath + " is damaged"))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("--new-log")) << refused.err.toStdString();
    EXPECT_EQ(peer->messageCount(), 0);
    EXPECT_TRUE(asideFiles().isEmpty());
    QFile same(logPath);
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), garbage);

    const Outcome afresh = send({"--new-log"});
    EXPECT_EQ(afresh.exitCode, 0) << afresh.err.toStdString();
    EXPECT_EQ(peer->messageCount(), 4);
    ASSERT_EQ(asideFiles().size(), 1);
    QFile kept(QFileInfo(logPath).path() + "/" + asideFiles()[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
    mail::SendLog log(logPath);
    ASSERT_EQ(log.mailings(0).size(), 1);
    EXPECT_EQ(log.mailings(0)[0].sent, 4);
}

// The log is private whatever the umask, and nothing but the user's own file is used.
TEST_F(SendHistory, TheLogIsPrivateAndALinkOrAnotherUsersFileIsRefused) {
    startPeer();
    makeDatabase(kClients);
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 0777;
    };
    {
        QProcess process;
        prepare(process, {});
        process.setProgram("/bin/sh");
        process.setArguments({"-c", "umask 000; exec \"$0\" \"$@\"", TESSALY_SEND_TOOL, "--subject",
                              "News", "--body-file", body, "--ids", QString::number(ids[0])});
        process.start();
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    EXPECT_EQ(modeOf(QFileInfo(logPath).path()), 0700u);
    EXPECT_EQ(modeOf(logPath), 0600u);
    for (const QString& name : QDir(QFileInfo(logPath).path()).entryList(QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(modeOf(QFileInfo(logPath).path() + "/" + name) & 077, 0u);
    }

    // A planted link to a file that does not exist yet, and a log of another user.
    const QString stateHome = dir.filePath("other-state");
    const QString planted = stateHome + "/tessaly/send-log.sqlite";
    QDir().mkpath(QFileInfo(planted).path());
    const QString target = dir.filePath("stolen.sqlite");
    ASSERT_TRUE(QFile::link(target, planted));
    const Outcome linked = run({"--subject", "News", "--body-file", body}, stateHome);
    EXPECT_EQ(linked.exitCode, 2);
    EXPECT_TRUE(linked.err.contains("is a symbolic link")) << linked.err.toStdString();
    EXPECT_FALSE(QFile::exists(target));

    if (::geteuid() == 0) {  // only root can give a file away
        QFile::remove(planted);
        QFile::copy(logPath, planted);
        ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
        const Outcome foreign = run({"--subject", "News", "--body-file", body}, stateHome);
        EXPECT_EQ(foreign.exitCode, 2);
        EXPECT_TRUE(foreign.err.contains("belongs to another user")) << foreign.err.toStdString();
        const Outcome history = run({"--history"}, stateHome);
        EXPECT_EQ(history.exitCode, 2);
    }
    EXPECT_EQ(peer->messageCount(), 1);
}

// One address on three rows (in any case): one message to the first of them, unless each
// client is to get one.
TEST_F(SendHistory, AnAddressHeldByThreeClientsGetsOneMessageUnlessPerClient) {
    startPeer();
    makeDatabase({{"Ann One", "ann@example.com"},
                  {"Ann Three", "ANN@example.com"},
                  {"Ann Two", "Ann@Example.com"},
                  {"Bob", "bob@example.com"}});
    const Outcome once = send();
    EXPECT_EQ(once.exitCode, 0) << once.err.toStdString();
    ASSERT_EQ(peer->messageCount(), 2);
    EXPECT_EQ(peer->messages()[0].rcptTos, QStringList{"ann@example.com"});
    EXPECT_TRUE(once.out.contains(QString("Skipped: ANN@example.com (client %1: the same address "
                                          "as client %2)")
                                      .arg(ids[1])
                                      .arg(ids[0])))
        << once.out.join('\n').toStdString();
    mail::SendLog log(logPath);
    EXPECT_EQ(log.mailings(0)[0].sent, 2);
    EXPECT_EQ(log.mailings(0)[0].notTried, 0);  // the others were not chosen

    const Outcome each = send({"--per-client", "--subject", "Each"});
    EXPECT_EQ(each.exitCode, 0) << each.err.toStdString();
    EXPECT_EQ(peer->messageCount(), 2 + 4);
}

// Two runs of the same mailing started together: one sends, the other is refused naming the
// first; nobody gets two messages. Meanwhile ten readers of the history all succeed.
TEST_F(SendHistory, TwoRunsOfOneMailingNeverMailTwiceAndTheHistoryReadsMeanwhile) {
    startPeer({"--delay-data", "0.01"});
    makeDatabase(numberedClients(120));
    QProcess first, second;
    prepare(first, {"--subject", "News", "--body-file", body});
    prepare(second, {"--subject", "News", "--body-file", body});
    first.start();
    second.start();
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(second.waitForStarted(10000));
    const qint64 pids[] = {first.processId(), second.processId()};

    QElapsedTimer wait;
    wait.start();
    while (peer->messageCount() < 5 && wait.elapsed() < 20000) QThread::msleep(10);
    std::vector<std::unique_ptr<QProcess>> readers;
    for (int i = 0; i < 10; ++i) {
        readers.push_back(std::make_unique<QProcess>());
        prepare(*readers.back(), {"--history"});
        readers.back()->start();
    }
    for (auto& reader : readers) {
        ASSERT_TRUE(reader->waitForFinished(30000));
        EXPECT_EQ(reader->exitCode(), 0) << reader->readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(reader->readAllStandardOutput()).count('\n'), 1);
    }

    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    QList<int> codes = {first.exitCode(), second.exitCode()};
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (QList<int>{0, 2}));
    const QString refusal =
        QString::fromUtf8((first.exitCode() == 2 ? first : second).readAllStandardError());
    const qint64 winner = pids[first.exitCode() == 0 ? 0 : 1];
    EXPECT_TRUE(refusal.contains(
        QString("This mailing is already being sent by process %1, started ").arg(winner)))
        << refusal.toStdString();
    EXPECT_EQ(peer->messageCount(), 120);
    EXPECT_EQ(received().size(), 120);
    EXPECT_EQ(mailingsAddingUp().size(), 1);
}

// A log that can no longer be written stops the run before the next message: a lock held by
// another process past the wait, and a file that cannot grow (the file-size limit standing
// in for a full disk). Every message the server got has its record.
TEST_F(SendHistory, ALogThatFailsMidRunStopsTheRunBeforeTheNextMessage) {
    startPeer({"--delay-data", "0.02"});
    makeDatabase(numberedClients(300));
    const auto everyMessageRecorded = [this](const QString& subject) {
        mail::SendLog log(logPath);
        int recorded = 0;
        for (const mail::MailingEntry& m : log.mailings(0)) {
            if (m.key.subject != subject) continue;
            EXPECT_EQ(m.sent + m.failed + m.unknown + m.notTried, 300);
            recorded += m.sent + m.unknown;
        }
        return recorded;
    };
    {
        SCOPED_TRACE("lock held");
        QProcess process;
        startAndWaitForTheFirstMessage(process);
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open(logPath.toUtf8().constData(), &holder), SQLITE_OK);
        // The run writes the log between its messages: the lock is taken between two writes.
        sqlite3_busy_timeout(holder, 10000);
        ASSERT_EQ(sqlite3_exec(holder, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
        const int atLock = peer->messageCount();
        ASSERT_TRUE(process.waitForFinished(30000));
        const int atEnd = peer->messageCount();
        sqlite3_exec(holder, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(process.readAllStandardError().contains(
            "The send log could not be written, so sending stopped"));
        EXPECT_LE(atEnd - atLock, 1);  // at most the message in flight when the lock came
        EXPECT_LT(atEnd, 300);
        EXPECT_EQ(everyMessageRecorded("News"), atEnd);
    }
    {
        SCOPED_TRACE("file size limit");
        const int before = peer->messageCount();
        QProcess process;
        prepare(process, {"--subject", "Full", "--body-file", body});
        const qint64 limit = QFileInfo(logPath).size() + QFileInfo(logPath + "-wal").size() + 60000;
        process.setChildProcessModifier([limit] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{rlim_t(limit), rlim_t(limit)};
            setrlimit(RLIMIT_FSIZE, &size);
        });
        process.start();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 2);
        const QByteArray err = process.readAllStandardError();
        EXPECT_TRUE(err.contains("send log")) << err.toStdString();
        const int sent = peer->messageCount() - before;
        EXPECT_LT(sent, 300);
        // What the log holds of this run (if it got as far as recording it) covers every
        // message that went out.
        mail::SendLog log(logPath);
        int recorded = 0;
        for (const mail::MailingEntry& m : log.mailings(0))
            if (m.key.subject == "Full") recorded += m.sent + m.unknown;
        EXPECT_EQ(recorded, sent);
    }
}

TEST_F(SendHistory, ALogThatCannotBeWrittenStopsTheRunBeforeTheFirstMessage) {
    startPeer();
    makeDatabase(kClients);
    const QString notAFolder = writeFile("state-file", "x");
    ASSERT_EQ(send().exitCode, 0);
    const Outcome refused = run({"--subject", "News", "--body-file", body}, notAFolder);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("send log cannot be written")) << refused.err.toStdString();
    EXPECT_EQ(peer->messageCount(), 4);  // only the first, logged run's
}

// Runs killed at random moments and resumed with the default skipping: every client ends up
// with exactly one message, except those the log leaves unknown (at most one per kill), and
// for those the peer holds at most the one message the log names.
TEST_F(SendHistory, KilledRunsResumedWithSkippingMailEveryClientOnce) {
    startPeer();
    QList<Client> clients;
    for (int i = 0; i < 200; ++i)
        clients.append(
            {QString("Client %1").arg(i, 3, 10, QChar('0')), QString("c%1@example.com").arg(i)});
    makeDatabase(clients);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Counted from the moment the run has connected: a few messages' time on loopback.
    std::uniform_int_distribution<int> delayMs(0, 12);
    constexpr int kKills = 50;
    QElapsedTimer total;
    total.start();
    for (int kill = 0; kill < kKills && total.elapsed() < 120000; ++kill) {
        QProcess process;
        prepare(process, {"--subject", "News", "--body-file", body});
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000));
        QByteArray out;
        QElapsedTimer wait;
        wait.start();
        while (!out.contains("Status: Connected.") && process.state() == QProcess::Running &&
               wait.elapsed() < 10000) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
        }
        QThread::msleep(delayMs(random));
        process.kill();
        process.waitForFinished(10000);
        ASSERT_EQ(process.state(), QProcess::NotRunning);
    }
    const Outcome last = send();
    ASSERT_EQ(last.exitCode, 0) << last.err.toStdString();

    mail::SendLog log(logPath);
    const QHash<QString, mail::AttemptEntry> lastWord = lastWords(log);
    const QHash<QString, QStringList> got = received();
    int unknown = 0;
    for (const Client& c : clients) {
        SCOPED_TRACE(c.email.toStdString());
        ASSERT_TRUE(lastWord.contains(c.email));
        const mail::AttemptEntry& a = lastWord[c.email];
        if (a.outcome == mail::Outcome::Sent) {
            EXPECT_EQ(got.value(c.email), QStringList{a.messageId});
            continue;
        }
        ASSERT_TRUE(a.outcome == mail::Outcome::Sending || a.outcome == mail::Outcome::Unknown)
            << mail::OutcomeText(a.outcome).toStdString();
        ++unknown;
        EXPECT_LE(got.value(c.email).size(), 1);
        if (!got.value(c.email).isEmpty()) {
            EXPECT_EQ(got.value(c.email)[0], a.messageId);
        }
    }
    EXPECT_LE(unknown, kKills);
    std::printf("%d kills, %d runs recorded, %d clients unknown\n", kKills,
                int(log.mailings(0).size()), unknown);
    int messages = 0;
    for (const QStringList& ids : got) messages += int(ids.size());
    EXPECT_EQ(messages, peer->messageCount());  // every message went to one of the clients
}

// A 500-client run killed at random moments, again and again, each time resumed with the
// defaults: after every kill the newest mailing holds every client it was meant for (the
// counts add up to the chosen count), "Tick these" ticks exactly its clients not tried (and,
// when asked, the failed and unknown ones too), and in the end every client has exactly one
// message, but for the unknown ones, who have at most the one the log names.
TEST_F(SendHistory, KilledAnywhereTheHistoryAccountsForEveryChosenClient) {
    startPeer();
    const QList<Client> clients = numberedClients(500);
    makeDatabase(clients);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 600);

    QSet<qint32> reached;  // sent or unknown in an earlier run: left out by default
    int recordedRuns = 0;
    for (int kill = 0; kill < 8; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        QProcess process;
        prepare(process, {"--subject", "News", "--body-file", body});
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000));
        QThread::msleep(delayMs(random));
        process.kill();
        ASSERT_TRUE(process.waitForFinished(10000));

        const QList<mail::MailingEntry> mailings = mailingsAddingUp();
        if (mailings.size() == recordedRuns) continue;  // killed before the run was recorded
        recordedRuns = int(mailings.size());
        mail::SendLog log(logPath);
        const mail::MailingEntry& newest = mailings[0];
        const QList<mail::AttemptEntry> attempts = log.attempts(newest.id);
        EXPECT_EQ(attempts.size(), 500 - reached.size());
        QList<qint32> notTried, unfinished;
        for (const mail::AttemptEntry& a : attempts) {
            EXPECT_FALSE(reached.contains(a.clientId)) << a.clientId;
            if (a.outcome == mail::Outcome::NotTried) notTried.append(a.clientId);
            if (a.outcome != mail::Outcome::Sent) unfinished.append(a.clientId);
            if (a.outcome != mail::Outcome::NotTried && a.outcome != mail::Outcome::Failed)
                reached.insert(a.clientId);
        }
        EXPECT_EQ(mail::DraftToFinish(log, newest.id, false).clientIds, notTried);
        EXPECT_EQ(mail::DraftToFinish(log, newest.id, true).clientIds, unfinished);
        const Outcome history = run({"--history", "1"});
        EXPECT_TRUE(
            history.out.value(0).contains(QString("sent %1, failed %2, unknown %3, not tried %4")
                                              .arg(newest.sent)
                                              .arg(newest.failed)
                                              .arg(newest.unknown)
                                              .arg(newest.notTried)));
    }
    const Outcome last = send();
    ASSERT_EQ(last.exitCode, 0) << last.err.toStdString();
    const QHash<QString, QStringList> got = received();
    mail::SendLog log(logPath);
    const QHash<QString, mail::AttemptEntry> lastWord = lastWords(log);
    for (const Client& c : clients) {
        SCOPED_TRACE(c.email.toStdString());
        ASSERT_TRUE(lastWord.contains(c.email));
        if (lastWord[c.email].outcome == mail::Outcome::Sent)
            EXPECT_EQ(got.value(c.email), QStringList{lastWord[c.email].messageId});
        else
            EXPECT_LE(got.value(c.email).size(), 1);
    }
}

// A log as the first version of its layout wrote it (no record of each client's own files)
// reads as before once opened, and takes the new record from then on.
TEST(SendLogLayout, ALogOfTheFirstLayoutReadsAsBeforeAndGainsTheClientsFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("state"));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("state"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString path = dir.filePath("state/send-log.sqlite");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        const char* firstLayout = R"(
            create table mailing(id integer primary key, started text not null,
              user text not null, database_file text not null, server text not null,
              sender text not null, subject text not null, digest text not null);
            create table attachment(mailing_id integer not null references mailing(id)
              on delete cascade, position integer not null, path text not null,
              digest text not null, primary key(mailing_id, position));
            create table body(digest text primary key, text text not null);
            create table attempt(id integer primary key, mailing_id integer not null
              references mailing(id) on delete cascade, client_id integer not null,
              address text not null, outcome text not null, reply text not null default '',
              message_id text not null default '', at text not null);
            insert into mailing values(1, '2026-12-01T09:00:00.000Z', 'ann', '/srv/c.mdb',
              'mail.example.com', 'office@example.com', 'Old news', 'd1');
            insert into attachment values(1, 0, '/srv/terms.pdf', 'aa');
            insert into body values('d1', 'Dear [FULLNAME]');
            insert into attempt values(1, 1, 7, 'bob@example.com', 'sent', '250 ok', 'm1',
              '2026-12-01T09:00:01.000Z');
            pragma user_version = 1;)";
        ASSERT_EQ(sqlite3_exec(db, firstLayout, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    mail::SendLog log(path);
    const QList<mail::MailingEntry> old = log.mailings(0);
    ASSERT_EQ(old.size(), 1);
    EXPECT_EQ(old[0].key.subject, "Old news");
    EXPECT_EQ(old[0].sent, 1);
    EXPECT_EQ(old[0].attachments.value(0).path, "/srv/terms.pdf");
    EXPECT_EQ(log.bodyOf(1), "Dear [FULLNAME]");
    EXPECT_TRUE(log.clientAttachments(1, 7).isEmpty());

    const qint64 id = log.beginMailing(
        {"/srv/c.mdb", "office@example.com", "Invoice", "d2"}, "", "Dear [FULLNAME]",
        {"/srv/invoices/[ID].pdf"},
        {{7, "bob@example.com", {{"/srv/invoices/7.pdf", "ab12"}}}, {8, "cid@example.com", {}}});
    const QList<mail::LoggedAttachment> bob = log.clientAttachments(id, 7);
    ASSERT_EQ(bob.size(), 1);
    EXPECT_EQ(bob[0].path, "/srv/invoices/7.pdf");
    EXPECT_EQ(bob[0].digest, "ab12");
    EXPECT_TRUE(log.clientAttachments(id, 8).isEmpty());
    log.discardMailing(id);
    EXPECT_TRUE(log.clientAttachments(id, 7).isEmpty());
}
