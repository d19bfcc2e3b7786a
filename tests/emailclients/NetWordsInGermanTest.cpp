// The words of the layers below in the composition window on a German desktop: the SMTP
// client's status lines and its words for a dropped or refused connection, and the data
// layer's for a query that cannot be opened, in German; the send log keeps them in English.

#include "EmailClientsFixture.h"
#include "WindowChecks.h"

#include "forms/History.h"
#include "mail/SendLog.h"
#include "platform/ui/MessageBoxes.h"

#include <QPlainTextEdit>
#include <QTableWidget>

namespace {

// The run's words, in the language of the environment (LANG).
struct Words {
    const char* connected;  // the end of a status line
    const char* disconnected;
    const char* droppedLine;  // the status line of the client at hand when the server dropped
    const char* dropped;      // the History window's reason for it
    const char* refused;      // the start of the warning when no connection is taken; %1: port
};

constexpr Words kEnglish{
    "Connected.",
    "Disconnected.",
    "Not sent: b@example.com: The server closed the connection.",
    "Not sent: The server closed the connection.",
    "An exception has occured: Could not connect to 127.0.0.1 port %1: the connection was "
    "refused (is the server name and port right?)",
};

constexpr Words kGerman{
    "Verbunden.",
    "Getrennt.",
    "Nicht gesendet: b@example.com: Der Server hat die Verbindung geschlossen.",
    "Nicht gesendet: Der Server hat die Verbindung geschlossen.",
    "Ein Fehler ist aufgetreten: Keine Verbindung zu 127.0.0.1 Port %1: die Verbindung wurde "
    "abgelehnt (stimmen Servername und Port?)",
};

const Words& wordsHere() {
    return qEnvironmentVariable("LANG").startsWith("de") ? kGerman : kEnglish;
}

int countEndingIn(const QStringList& lines, const char* end) {
    int count = 0;
    for (const QString& line : lines) count += line.endsWith(QString::fromUtf8(end)) ? 1 : 0;
    return count;
}

class NetWordsInGerman : public EmailClientsFixture {};

// Run only inside runThisProgram().
TEST_F(NetWordsInGerman, DISABLED_DroppedConnection) {
    testsupport::startAsTheDesktopAsks();
    const Words& words = wordsHere();
    startPeer({"--drop-after", "1"});
    openWindow({{"A", "a@example.com"}, {"B", "b@example.com"}, {"C", "c@example.com"}});
    ui::MessageBoxes::queueAnswer(ui::Answer::No);  // no report of the failed addresses
    send();

    // The client at hand when the server dropped is not tried again; the run reconnects.
    EXPECT_EQ(delivered(), (QStringList{"a@example.com", "c@example.com"}));
    const QStringList lines = statusLines();
    const QString all = lines.join(u'\n');
    EXPECT_EQ(countEndingIn(lines, words.connected), 2) << all.toStdString();
    EXPECT_GE(countEndingIn(lines, words.disconnected), 1) << all.toStdString();
    EXPECT_TRUE(lines.contains(QString::fromUtf8(words.droppedLine))) << all.toStdString();

    // The log keeps the network layer's English words; the History window shows them in the
    // reader's language.
    window.reset();
    mail::SendLog log(dir.filePath("state/tessaly/send-log.sqlite"));
    const QList<mail::AttemptEntry> attempts = log.attempts(log.mailings(0)[0].id);
    ASSERT_EQ(attempts.size(), 3);
    EXPECT_EQ(attempts[1].reply, "Not sent: The server closed the connection.");
    TfrmHistory history(log);
    ASSERT_EQ(history.grdClients->rowCount(), 3);
    ASSERT_NE(history.grdClients->item(1, 3), nullptr);
    EXPECT_EQ(history.grdClients->item(1, 3)->text(), QString::fromUtf8(words.dropped));
}

// Run only inside runThisProgram().
TEST_F(NetWordsInGerman, DISABLED_RefusedConnection) {
    testsupport::startAsTheDesktopAsks();
    startPeer();
    const QString port = setup.Port.toString();
    peer.reset();  // nothing listens there any more
    openWindow({{"A", "a@example.com"}});
    send();

    const QList<ui::ShownBox> boxes = ui::MessageBoxes::shown();
    ASSERT_EQ(boxes.size(), 2);  // the question before Send, then the warning
    EXPECT_EQ(boxes[1].kind, ui::BoxKind::Warning);
    const QString expected = QString::fromUtf8(wordsHere().refused).arg(port);
    EXPECT_TRUE(boxes[1].text.startsWith(expected)) << boxes[1].text.toStdString();
}

// Run only inside runThisProgram(): with nothing ticked the narrowed query cannot be opened,
// and the data layer's words come in the reader's language.
TEST_F(NetWordsInGerman, DISABLED_NothingTicked) {
    testsupport::startAsTheDesktopAsks();
    startPeer();
    openWindow({{"A", "a@example.com"}});
    untick(0);
    send();

    const QList<ui::ShownBox> boxes = ui::MessageBoxes::shown();
    ASSERT_EQ(boxes.size(), 2);  // the question before Send, then the warning
    const QString expected = qEnvironmentVariable("LANG").startsWith("de")
                                 ? "Ein Fehler ist aufgetreten: Syntaxfehler an Position 72: "
                                 : "An exception has occured: Syntax error at position 72: ";
    EXPECT_TRUE(boxes[1].text.startsWith(expected)) << boxes[1].text.toStdString();
}

TEST_F(NetWordsInGerman, StatusAndFailureWordsFollowTheLanguageTheLogStaysEnglish) {
    for (const char* language : {"LANG=en_US.UTF-8", "LANG=de_DE.UTF-8"}) {
        QString output;
        EXPECT_EQ(testsupport::runThisProgram("NetWordsInGerman.DISABLED_*", {"LC_ALL=", language},
                                              &output),
                  0)
            << language << "\n"
            << output.toStdString();
    }
}

}  // namespace
