// Bulk mailings through the composition window: real widgets, a real database file, the
// real reachability check and a real SMTP server on loopback.

#include "EmailClientsFixture.h"
#include "ModalHelper.h"

#include "forms/EmailFailedShow.h"
#include "mail/Placeholders.h"
#include "mail/SendRun.h"
#include "mail/SmtpSession.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/HourglassCursor.h"
#include "platform/ui/MessageBoxes.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QAction>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <cerrno>
#include <clocale>
#include <cstring>

using testsupport::Client;

namespace {

const QList<Client> kFiveClients = {
    {"Zoe Young", "zoe@example.com"},   {"Adam Ant", "adam.b@example.com"},
    {"Adam Ant", "adam.a@example.com"}, {"Mia Moe", "mia@example.com"},
    {"Bea Bell", "bea@example.com"},
};
const QList<Client> kFourClients = {
    {"A", "a@example.com"}, {"B", "b@example.com"}, {"C", "c@example.com"}, {"D", "d@example.com"}};
// The list's order: full name, then address.
const QStringList kListOrder = {"adam.a@example.com", "adam.b@example.com", "bea@example.com",
                                "mia@example.com", "zoe@example.com"};

QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

int indexOfLine(const QStringList& lines, const QString& line) { return int(lines.indexOf(line)); }

QString successLine(const QString& address, int k, int n) {
    return QStringLiteral("Email successfully sent: %1 (%2 of %3)").arg(address).arg(k).arg(n);
}

}  // namespace

class SendThroughWindow : public EmailClientsFixture {};

TEST_F(SendThroughWindow, OnlyTheTickedClientsGetOnePersonalMessageEach) {
    startPeer();
    openWindow(kFiveClients);
    ASSERT_EQ(window->recipients.rowCount(), 5);
    untick(1);  // adam.b
    untick(3);  // mia

    // One chosen path itself holds ", ": it stays one attachment.
    const QString odd = writeFile(dir.filePath("notes, final.txt"), "first attachment\n");
    const QString logo = writeFile(dir.filePath("logo.bin"), QByteArray("\x00\x01\x02\xff", 4));
    ui::FileDialogs::queueAnswer({odd});
    window->Button3->click();
    ui::FileDialogs::queueAnswer({logo});
    window->Button3->click();
    EXPECT_EQ(window->dbeAttach->text(), odd + ", " + logo);

    window->dbeSubject->setText("Hello [FULLNAME]");
    window->Memo1->setPlainText("Dear [FULLNAME],\n.\nsent [DATE] at [TIME] [date]");
    window->PageControl1->setCurrentIndex(2);
    send();

    EXPECT_EQ(boxTexts(), QStringList{mail::kEmailSuccessfulMessage});
    EXPECT_EQ(window->PageControl1->currentIndex(), 0);
    EXPECT_EQ(window->Sendemail1->text(), "Send");
    EXPECT_TRUE(window->Sendemail1->isEnabled());
    EXPECT_FALSE(ui::HourglassCursor::active());
    EXPECT_EQ(window->SelectedIds, (QVector<qint32>{ids[2], ids[4], ids[0]}));

    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 3);
    const QStringList expectedTo = {"adam.a@example.com", "bea@example.com", "zoe@example.com"};
    const QStringList expectedNames = {"Adam Ant", "Bea Bell", "Zoe Young"};
    const QRegularExpression filled(
        "^Dear (.*),\\r?\\n\\.\\r?\\nsent (\\d\\d/\\d\\d/\\d{4}) at (\\d\\d:\\d\\d:\\d\\d) "
        "\\[date\\]\\r?\\n?$");
    for (int i = 0; i < 3; ++i) {
        const auto& m = messages[i];
        SCOPED_TRACE(expectedTo[i].toStdString());
        EXPECT_EQ(m.rcptTos, QStringList{expectedTo[i]});
        EXPECT_EQ(m.mailFrom, "sender@example.com");
        EXPECT_EQ(m.mime["to"].toArray().toVariantList(), QVariantList{expectedTo[i]});
        EXPECT_EQ(m.mime["subject"].toString(), "Hello " + expectedNames[i]);
        EXPECT_EQ(m.mime["from_address"].toString(), "sender@example.com");
        EXPECT_EQ(m.mime["content_type"].toString(), "multipart/mixed");
        const QJsonArray parts = m.mime["parts"].toArray();
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(parts[0].toObject()["filename"].toString(), "notes, final.txt");
        EXPECT_EQ(bulktest::partContent(m.mime, 0), "first attachment\n");
        EXPECT_EQ(parts[1].toObject()["filename"].toString(), "logo.bin");
        EXPECT_EQ(bulktest::partContent(m.mime, 1), QByteArray("\x00\x01\x02\xff", 4));
        EXPECT_EQ(parts[2].toObject()["content_type"].toString(), "text/plain");
        const auto match = filled.match(QString::fromUtf8(bulktest::partContent(m.mime, 2)));
        ASSERT_TRUE(match.hasMatch()) << bulktest::partContent(m.mime, 2).constData();
        EXPECT_EQ(match.captured(1), expectedNames[i]);
    }

    // Newest on top: each success line sits above the status lines of its own sending,
    // and the count runs over the ticked clients only.
    const QStringList lines = statusLines();
    EXPECT_EQ(lines.value(0), "Status: Disconnected.");
    const int third = indexOfLine(lines, successLine("zoe@example.com", 3, 3));
    const int second = indexOfLine(lines, successLine("bea@example.com", 2, 3));
    const int first = indexOfLine(lines, successLine("adam.a@example.com", 1, 3));
    const int connected = indexOfLine(lines, "Status: Connected.");
    ASSERT_GE(third, 0);
    EXPECT_LT(third, second);
    EXPECT_LT(second, first);
    EXPECT_LT(first, connected);
    EXPECT_EQ(lines.value(third + 1), "Status: Encoding text");
    EXPECT_EQ(lines.value(first + 1), "Status: Encoding text");
    EXPECT_EQ(lines.value(first + 2), "Status: Encoding attachment");
    EXPECT_EQ(lines.count("Status: Encoding attachment"), 6);

    // A second run with other ticks: its lines go above the first run's, counted afresh.
    untick(0);
    ui::MessageBoxes::clearShown();
    ui::MessageBoxes::queueAnswer(ui::Answer::No);  // already mailed: send to them again
    send();
    const QStringList again = statusLines();
    EXPECT_EQ(again.size() > lines.size(), true);
    EXPECT_EQ(again.mid(again.size() - lines.size()), lines);
    EXPECT_GE(indexOfLine(again, successLine("zoe@example.com", 2, 2)), 0);
    EXPECT_GE(indexOfLine(again, successLine("bea@example.com", 1, 2)), 0);
    EXPECT_EQ(peer->messageCount(), 5);

    // Every row ticked after a narrowed run: every listed client gets the mailing.
    for (int row = 0; row < 5; ++row)
        window->recipients.setData(window->recipients.index(row, 0), Qt::Checked,
                                   Qt::CheckStateRole);
    ui::MessageBoxes::queueAnswer(ui::Answer::No);  // send to those already mailed again
    send();
    const auto all = peer->messages();
    ASSERT_EQ(all.size(), 10);
    QStringList lastRun;
    for (int i = 5; i < 10; ++i) lastRun.append(all[i].rcptTos.value(0));
    EXPECT_EQ(lastRun, kListOrder);
}

// The subject is filled per client as the body is, and encoded only after filling: a name
// that needs encoding arrives whole, and the header on the wire is plain ASCII.
TEST_F(SendThroughWindow, TheSubjectsPlaceholdersAreFilledForEachClientThenEncoded) {
    startPeer();
    openWindow({{"Jörg Müller-Lüdenscheidt", "joerg@example.com"}, {"Ann Lee", "ann@example.com"}});
    window->dbeSubject->setText("Neue Preise ab Januar – für [FULLNAME], [date] [DATE]");
    window->Memo1->setPlainText("Dear [FULLNAME]");
    send();
    ASSERT_EQ(boxTexts(), QStringList{mail::kEmailSuccessfulMessage});
    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 2);
    const QString today =
        mail::FormatDate(QDate::currentDate(), mail::SeparatorsOf(QLocale::system()));
    const QStringList names = {"Ann Lee", "Jörg Müller-Lüdenscheidt"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(messages[i].mime["subject"].toString(),
                  "Neue Preise ab Januar – für " + names[i] + ", [date] " + today);
        EXPECT_FALSE(messages[i].mime["non_ascii_bytes"].toBool());
        EXPECT_TRUE(messages[i].mime["defects"].toArray().isEmpty());
        QFile raw(messages[i].file);
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        const QByteArray head = bytes.left(bytes.indexOf("\r\n\r\n"));
        EXPECT_TRUE(head.contains("=?UTF-8?B?")) << head.constData();
        EXPECT_FALSE(head.contains("[FULLNAME]")) << head.constData();
    }
}

// "Name <address>" as the sender: the name in the From header (encoded when it is not
// ASCII), the bare address in the envelope. A bare address keeps the old header, the address
// as its own name. Anything that is not one mailbox is refused before the run, with why.
TEST_F(SendThroughWindow, ASenderWithANameSendsFromItsAddress) {
    struct Sent {
        const char* from;
        const char* envelope;
        const char* header;  // the From line on the wire
        const char* name;    // as a mail reader decodes it
    };
    startPeer();
    openWindow({{"Ann Lee", "ann@example.com"}});
    window->dbeSubject->setText("News");
    int messages = 0;
    for (const Sent& c :
         {Sent{"Office Mailer <office@example.com>", "office@example.com",
               "From: Office Mailer <office@example.com>", "Office Mailer"},
          Sent{"\"Lee, Ann & Co.\" <co@example.com>", "co@example.com",
               "From: \"Lee, Ann & Co.\" <co@example.com>", "Lee, Ann & Co."},
          Sent{"Büro Müller <buero@example.com>", "buero@example.com", "From: =?", "Büro Müller"},
          Sent{"office@example.com", "office@example.com",
               "From: \"office@example.com\" <office@example.com>", "office@example.com"}}) {
        SCOPED_TRACE(c.from);
        useFreshSendLog();
        ui::MessageBoxes::clearShown();
        window->dbeFrom->setText(QString::fromUtf8(c.from));
        send();
        EXPECT_EQ(boxTexts(), QStringList{mail::kEmailSuccessfulMessage});
        const auto received = peer->messages();
        ASSERT_EQ(received.size(), ++messages);
        const auto& m = received.last();
        EXPECT_EQ(m.mailFrom, c.envelope);
        EXPECT_EQ(m.mime["from_address"].toString(), c.envelope);
        EXPECT_EQ(m.mime["from_name"].toString(), QString::fromUtf8(c.name));
        QFile raw(m.file);
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        EXPECT_TRUE(bytes.contains("\r\n" + QByteArray(c.header)) || bytes.startsWith(c.header))
            << bytes.left(400).constData();
    }

    struct Refused {
        const char* from;
        const char* reason;
    };
    for (const Refused& c :
         {Refused{"a@example.com, b@example.com", "it names 2 mailboxes"},
          Refused{"a@example.com;b@example.com", "it names 2 mailboxes"},
          Refused{"Mailer, Office <o@example.com>", "it names 2 mailboxes"},
          Refused{"Office Mailer office@example.com",
                  "the address 'Office Mailer office@example.com' holds a blank"},
          Refused{"Office Mailer <office@example.com",
                  "the address 'Office Mailer <office@example.com' holds a blank"},
          Refused{"<office@example.com> <more@example.com>", "it is neither one address nor a"},
          Refused{"Office Mailer <>", "it holds no address"},
          Refused{"Office Mailer", "the address 'Office Mailer' holds a blank"}}) {
        SCOPED_TRACE(c.from);
        ui::MessageBoxes::clearShown();
        window->dbeFrom->setText(c.from);
        send();
        ASSERT_EQ(boxTexts().size(), 1);
        EXPECT_TRUE(boxTexts()[0].startsWith(
            QString("The sender \"%1\" cannot be used: %2").arg(c.from, c.reason)))
            << boxTexts()[0].toStdString();
    }
    EXPECT_EQ(peer->messageCount(), messages);
}

TEST_F(SendThroughWindow, WithoutAttachmentsTheMessageIsAlternativeWithOneTextPart) {
    startPeer();
    openWindow({{"Solo Person", "solo@example.com"}});
    window->Memo1->setPlainText("Hi [FULLNAME]");
    send();
    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].mime["content_type"].toString(), "multipart/alternative");
    const QJsonArray parts = messages[0].mime["parts"].toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].toObject()["content_type"].toString(), "text/plain");
    EXPECT_EQ(QString::fromUtf8(bulktest::partContent(messages[0].mime, 0)).trimmed(),
              "Hi Solo Person");
}

TEST_F(SendThroughWindow, RefusedAndEmptyAddressesAreReportedOnRequest) {
    startPeer({"--refuse", "bad@example.com"});
    openWindow({{"A Good", "good@example.com"},
                {"B Bad", "bad@example.com"},
                {"C Empty", ""},
                {"D Good", "fine@example.com"}});
    ui::MessageBoxes::queueAnswer(ui::Answer::Yes);
    QString report;
    whenModalOpens([&](QWidget* modal) {
        if (frmEmailFailedShow && modal == frmEmailFailedShow)
            report = frmEmailFailedShow->cList->toPlainText();
        modal->close();
    });
    send();

    EXPECT_EQ(boxTexts(), QStringList{mail::kSomeFailedQuestion});
    EXPECT_EQ(ui::MessageBoxes::shown().value(0).kind, ui::BoxKind::Confirmation);
    // The empty address is counted (the question came) but has no line.
    ASSERT_EQ(report.count('\n'), 0) << report.toStdString();
    EXPECT_TRUE(report.startsWith("bad@example.com (")) << report.toStdString();
    EXPECT_TRUE(report.contains("Mailbox unavailable")) << report.toStdString();
    EXPECT_TRUE(report.endsWith(")"));
    EXPECT_EQ(delivered(), (QStringList{"good@example.com", "fine@example.com"}));
    EXPECT_GE(indexOfLine(statusLines(), successLine("fine@example.com", 4, 4)), 0);
}

TEST_F(SendThroughWindow, AnAddressWithALineBreakFailsAloneAndNeverReachesTheServer) {
    startPeer();
    openWindow({{"A", "a@example.com"},
                {"B", "b@example.com\r\nRCPT TO:<victim@example.com>"},
                {"C", "c@example.com"}});
    ui::MessageBoxes::queueAnswer(ui::Answer::No);
    send();
    EXPECT_EQ(boxTexts(), QStringList{mail::kSomeFailedQuestion});
    EXPECT_EQ(delivered(), (QStringList{"a@example.com", "c@example.com"}));
}

TEST_F(SendThroughWindow, AfterTheServerDropsTheConnectionTheRunReconnectsAndGoesOn) {
    startPeer({"--drop-after", "2"});
    openWindow(kFourClients);
    ui::MessageBoxes::queueAnswer(ui::Answer::No);
    send();
    EXPECT_EQ(boxTexts(), QStringList{mail::kSomeFailedQuestion});
    // The client at hand when the connection dropped is recorded, not tried again.
    EXPECT_EQ(delivered(), (QStringList{"a@example.com", "b@example.com", "d@example.com"}));
    EXPECT_EQ(statusLines().count("Status: Connected."), 2);
    EXPECT_EQ(window->Sendemail1->text(), "Send");
}

TEST_F(SendThroughWindow, WhenNoConnectionCanBeRemadeTheRunEndsWithoutSummary) {
    startPeer({"--drop-after", "1", "--stop-listening"});
    openWindow(kFourClients);
    send();
    EXPECT_EQ(boxTexts(), QStringList{mail::kReconnectFailedMessage});
    EXPECT_EQ(ui::MessageBoxes::shown().value(1).kind, ui::BoxKind::Warning);
    EXPECT_EQ(peer->messageCount(), 1);
    EXPECT_FALSE(window->qrClients.isOpen());
    EXPECT_EQ(window->Sendemail1->text(), "Send");
    EXPECT_TRUE(window->Sendemail1->isEnabled());
    EXPECT_FALSE(ui::HourglassCursor::active());
}

TEST_F(SendThroughWindow, NothingTickedShowsTheDatabaseErrorAndAFullRunFollowsLater) {
    startPeer();
    openWindow({{"A", "a@example.com"}, {"B", "b@example.com"}});
    untick(0);
    untick(1);
    send();
    const QStringList boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(mail::kExceptionPrefix)) << boxes[0].toStdString();
    EXPECT_GT(boxes[0].size(), QString(mail::kExceptionPrefix).size());
    EXPECT_EQ(peer->messageCount(), 0);
    EXPECT_FALSE(window->qrClients.isOpen());
    EXPECT_EQ(window->Sendemail1->text(), "Send");

    // The query was closed by the error; ticking every row again mails every client.
    for (int row = 0; row < 2; ++row)
        window->recipients.setData(window->recipients.index(row, 0), Qt::Checked,
                                   Qt::CheckStateRole);
    ui::MessageBoxes::clearShown();
    send();
    EXPECT_EQ(boxTexts(), QStringList{mail::kEmailSuccessfulMessage});
    EXPECT_EQ(peer->messageCount(), 2);
}

TEST_F(SendThroughWindow, NoClientsConnectsSendsNothingAndSucceeds) {
    startPeer();
    openWindow({});
    EXPECT_EQ(window->recipients.rowCount(), 0);
    send();
    EXPECT_EQ(boxTexts(), QStringList{mail::kEmailSuccessfulMessage});
    EXPECT_EQ(peer->messageCount(), 0);
    EXPECT_TRUE(statusLines().contains("Status: Connected."));
}

TEST_F(SendThroughWindow, AConnectionThatTimesOutShowsTheTimeoutWarning) {
    // A listener whose accept queue is full answers no further SYN.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    setup.Port = QString::number(ntohs(address.sin_port));
    openWindow({{"A", "a@example.com"}});
    window->SMTP.session().client().setConnectTimeoutMs(1500);
    send();
    EXPECT_EQ(boxTexts(), QStringList{mail::kSmtpTimeoutWarning});
    EXPECT_FALSE(window->qrClients.isOpen());
    EXPECT_EQ(window->Sendemail1->text(), "Send");
    // Under a German locale the system's words for the time-out are German; the warning is
    // the same, not "An exception has occured: ..." with them.
    const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the locale de_DE.UTF-8 is missing (scripts/install-deps generates it)";
    EXPECT_STRNE(std::strerror(ETIMEDOUT), "Connection timed out");
    ui::MessageBoxes::clearShown();
    send();
    std::setlocale(LC_ALL, localeBefore.c_str());
    EXPECT_EQ(boxTexts(), QStringList{mail::kSmtpTimeoutWarning});
    for (int fd : fillers) ::close(fd);
    ::close(listener);
}

TEST_F(SendThroughWindow, UnreachableInternetStopsTheRunBeforeAnything) {
    startPeer();
    openWindow({{"A", "a@example.com"}});
    setEchoHost("not-an-address");
    send();
    EXPECT_EQ(boxTexts(), (QStringList{"The system could not connect to the internet.",
                                       mail::kNoInternetMessage}));
    EXPECT_EQ(peer->messageCount(), 0);
    EXPECT_EQ(window->Sendemail1->text(), "&Send email");
    EXPECT_TRUE(statusLines().isEmpty());
}

TEST_F(SendThroughWindow, UnreachableAtTheCloseLeavesTheConnectionOpenAfterTheSummary) {
    startPeer();
    openWindow({{"A", "a@example.com"}});
    // The echo host goes away while the message is on its way.
    QObject::connect(window->dbeStatus, &QPlainTextEdit::textChanged, window.get(), [this] {
        if (window->dbeStatus->toPlainText().startsWith("Email successfully sent"))
            setEchoHost("not-an-address");
    });
    send();
    EXPECT_EQ(boxTexts(), (QStringList{mail::kEmailSuccessfulMessage,
                                       "The system could not connect to the internet."}));
    EXPECT_TRUE(window->SMTP.Connected());
    EXPECT_NE(statusLines().value(0), "Status: Disconnected.");
    EXPECT_EQ(window->Sendemail1->text(), "Send");
}

TEST_F(SendThroughWindow, EmptyServerOrSenderFieldStopsTheRun) {
    struct Case {
        const char* server;
        const char* from;
        const char* message;
    };
    startPeer();
    openWindow({{"A", "a@example.com"}});
    for (const Case& c : {Case{"", "x@example.com", mail::kEnterServerMessage},
                          Case{"127.0.0.1", "", mail::kEnterFromMessage},
                          Case{"", "", mail::kEnterServerMessage}}) {
        ui::MessageBoxes::clearShown();
        window->dbeServer->setText(c.server);
        window->dbeFrom->setText(c.from);
        send();
        EXPECT_EQ(boxTexts(), QStringList{c.message});
    }
    EXPECT_EQ(peer->messageCount(), 0);
    EXPECT_EQ(window->Sendemail1->text(), "&Send email");
}

TEST_F(SendThroughWindow, APortThatIsNotANumberEndsTheCommandBeforeConnecting) {
    setup.Port = "2 5";
    openWindow({{"A", "a@example.com"}});
    send();
    auto shown = ui::MessageBoxes::shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(isSendQuestion(shown.takeFirst().text));
    EXPECT_EQ(shown[0].kind, ui::BoxKind::Error);
    EXPECT_EQ(shown[0].text, "'2 5' is not a valid integer value for the Port setting.");
    EXPECT_EQ(window->Sendemail1->text(), "&Send email");
    EXPECT_TRUE(statusLines().isEmpty());
}
