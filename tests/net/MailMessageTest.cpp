#include "TestMessages.h"

#include "PeerProcess.h"
#include "platform/net/AttachmentCache.h"
#include "platform/net/MailMessage.h"
#include "platform/net/SmtpError.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using net::MailMessage;
using testmessages::writeFile;

class MailMessageTest : public ::testing::Test {
protected:
    // Python's parser's reading of the message as written.
    QJsonObject parsed(const MailMessage& message) {
        const std::string text = message.render();
        const QString path = writeFile(dir_, QStringLiteral("m%1.eml").arg(++count_),
                                       QByteArray::fromStdString(text));
        return testpeers::mimeSummary(path);
    }

    static QByteArray payload(const QJsonObject& summary, int part) {
        return QByteArray::fromBase64(
            summary["parts"].toArray()[part].toObject()["payload_base64"].toString().toLatin1());
    }
    static QString partField(const QJsonObject& summary, int part, const char* field) {
        return summary["parts"].toArray()[part].toObject()[field].toString();
    }

    QTemporaryDir dir_;
    int count_ = 0;
};

TEST_F(MailMessageTest, MessageWithoutPartsIsAnEmptyPlainTextWithTheStandardHeaders) {
    MailMessage m;
    m.setSubject("Orvessa Emailing Test Email");
    m.setFromAddress("sender@example.com");
    m.setFromName("Orvessa Emailing Test Email");
    m.setRecipients("operator@example.org");

    const QJsonObject s = parsed(m);
    EXPECT_EQ(s["content_type"].toString(), "text/plain");
    EXPECT_EQ(s["subject"].toString(), "Orvessa Emailing Test Email");
    EXPECT_EQ(s["from_name"].toString(), "Orvessa Emailing Test Email");
    EXPECT_EQ(s["from_address"].toString(), "sender@example.com");
    EXPECT_EQ(s["to"].toArray().size(), 1);
    EXPECT_EQ(s["to"].toArray()[0].toString(), "operator@example.org");
    EXPECT_FALSE(s["date"].toString().isEmpty());
    EXPECT_FALSE(s["message_id"].toString().isEmpty());
    EXPECT_EQ(s["mime_version"].toString(), "1.0");
    EXPECT_TRUE(payload(s, 0).trimmed().isEmpty());
    EXPECT_TRUE(s["defects"].toArray().isEmpty());
}

TEST_F(MailMessageTest, AttachmentsComeFirstInListOrderThenTheText) {
    const QByteArray pdf =
        "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n";
    const QByteArray binary = testmessages::binaryBytes(70000);
    const QString pdfPath = writeFile(dir_, "report.pdf", pdf);
    const QString binPath = writeFile(dir_, "data.bin", binary);

    struct Case {
        const char* contentType;
        QStringList attachments;
        const char* expectedType;
    };
    const Case cases[] = {
        {"Multipart/Mixed", {pdfPath, binPath}, "multipart/mixed"},
        {"Multipart/Mixed", {binPath}, "multipart/mixed"},
        {"Multipart/Alternative", {}, "multipart/alternative"},
    };
    for (const Case& c : cases) {
        MailMessage m;
        testmessages::address(m, "from@example.com", "to@example.org");
        m.setContentType(c.contentType);
        for (const QString& path : c.attachments) m.addAttachment(path);
        m.addTextPart("text/plain", "Dear Ann,\r\nthe report is attached.\r\n");

        const QJsonObject s = parsed(m);
        SCOPED_TRACE(c.contentType);
        EXPECT_EQ(s["content_type"].toString(), c.expectedType);
        ASSERT_EQ(s["parts"].toArray().size(), c.attachments.size() + 1);
        for (int i = 0; i < c.attachments.size(); ++i) {
            const bool isPdf = c.attachments[i] == pdfPath;
            EXPECT_EQ(partField(s, i, "filename"), isPdf ? "report.pdf" : "data.bin");
            EXPECT_EQ(partField(s, i, "disposition"), "attachment");
            EXPECT_EQ(partField(s, i, "content_type"),
                      isPdf ? "application/pdf" : "application/octet-stream");
            EXPECT_EQ(payload(s, i), isPdf ? pdf : binary);
        }
        const int text = c.attachments.size();
        EXPECT_EQ(partField(s, text, "content_type"), "text/plain");
        EXPECT_EQ(payload(s, text).replace("\r\n", "\n"), "Dear Ann,\nthe report is attached.\n");
        EXPECT_TRUE(s["defects"].toArray().isEmpty());
    }
}

TEST_F(MailMessageTest, NonAsciiTextIsEncodedAndLinesStayWithinTheLimit) {
    const QString name = QString::fromUtf8("Zoë Ålund");
    const QString subject =
        QString::fromUtf8("Grüße zum Jahresende – 日本語の件名 ") + QString(120, 'x');
    const QString fileName = QString::fromUtf8("Prüfbericht März.pdf");
    const QString body = QString::fromUtf8("Grüße, Zoë!\n") + QString(3000, 'y') + "\n.\nEnde\n";
    const QString path = writeFile(dir_, fileName, "%PDF-1.4\n%%EOF\n");

    MailMessage m;
    m.setContentType("Multipart/Mixed");
    m.setFromAddress("zoe@example.com");
    m.setFromName(name);
    m.setSubject(subject);
    m.setRecipients("ann@example.org");
    m.addAttachment(path);
    m.addTextPart("text/plain", body);

    const QJsonObject s = parsed(m);
    EXPECT_FALSE(s["non_ascii_bytes"].toBool());
    EXPECT_LE(s["longest_line"].toInt(), 998);
    EXPECT_EQ(s["subject"].toString(), subject);
    EXPECT_EQ(s["from_name"].toString(), name);
    EXPECT_EQ(partField(s, 0, "filename"), fileName);
    EXPECT_EQ(partField(s, 1, "charset"), "utf-8");
    EXPECT_EQ(QString::fromUtf8(payload(s, 1)).replace("\r\n", "\n"), body);
    EXPECT_TRUE(s["defects"].toArray().isEmpty());
}

TEST_F(MailMessageTest, CopiesAreHeadersButBlindCopiesAreNot) {
    MailMessage m;
    testmessages::address(m, "from@example.com", "to@example.org");
    m.setCc({"cc@example.org"});
    m.setBcc({"hidden@example.org"});
    const QJsonObject s = parsed(m);
    EXPECT_EQ(s["cc"].toArray().size(), 1);
    EXPECT_FALSE(s["has_bcc_header"].toBool());
    EXPECT_FALSE(QByteArray::fromStdString(m.render()).contains("hidden@example.org"));
}

TEST_F(MailMessageTest, AReplyToIsOneEncodedMailboxAndNoneWithoutAnAddress) {
    MailMessage m;
    testmessages::address(m, "from@example.com", "to@example.org");
    EXPECT_EQ(parsed(m)["reply_to"].toArray(), QJsonArray{});
    EXPECT_FALSE(QByteArray::fromStdString(m.render()).contains("Reply-To"));
    m.setReplyTo("buero@example.com", QString::fromUtf8("Büro, Bow & \"Söhne\""));
    EXPECT_EQ(
        parsed(m)["reply_to"].toArray(),
        (QJsonArray{QJsonArray{QString::fromUtf8("Büro, Bow & \"Söhne\""), "buero@example.com"}}));
    m.clear();
    testmessages::address(m, "from@example.com", "to@example.org");
    EXPECT_FALSE(QByteArray::fromStdString(m.render()).contains("Reply-To"));
}

TEST_F(MailMessageTest, RefusesALineBreakInAnyHeaderValue) {
    const QString attachment = writeFile(dir_, "a\nBcc: eve@example.net.txt", "x");
    struct Case {
        const char* name;
        std::function<void(MailMessage&)> spoil;
    };
    const Case cases[] = {
        {"subject", [](MailMessage& m) { m.setSubject("Hi\r\nBcc: eve@example.net"); }},
        {"subject with a bare CR", [](MailMessage& m) { m.setSubject("Hi\rthere"); }},
        {"sender name", [](MailMessage& m) { m.setFromName("Ann\nBcc: eve@example.net"); }},
        {"sender address",
         [](MailMessage& m) { m.setFromAddress("ann@example.com>\r\nRCPT TO:<eve@example.net"); }},
        {"recipient",
         [](MailMessage& m) { m.setRecipients("bob@example.org\r\nRCPT TO:<eve@example.net>"); }},
        {"blind copy", [](MailMessage& m) { m.setBcc({"x@example.org\n"}); }},
        {"Reply-To address",
         [](MailMessage& m) { m.setReplyTo("desk@example.com\r\nBcc: eve@example.net", {}); }},
        {"Reply-To name",
         [](MailMessage& m) { m.setReplyTo("desk@example.com", "Desk\nBcc: eve@example.net"); }},
        {"file name", [&](MailMessage& m) { m.addAttachment(attachment); }},
    };
    for (const Case& c : cases) {
        MailMessage m;
        testmessages::address(m, "ann@example.com", "bob@example.org");
        c.spoil(m);
        try {
            m.validate();
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const net::SmtpError& e) {
            EXPECT_EQ(e.kind(), net::SmtpError::Kind::Message) << c.name;
            EXPECT_NE(std::string(e.what()).find("line break"), std::string::npos) << c.name;
        }
    }
}

TEST_F(MailMessageTest, AttachmentIsReadWhenWrittenAndAgainWhenTheFileChanged) {
    const QString path = writeFile(dir_, "notes.txt", "first version\n");
    MailMessage m;
    testmessages::address(m, "from@example.com", "to@example.org");
    m.addAttachment(path);
    m.addTextPart("text/plain", "body");
    EXPECT_EQ(payload(parsed(m), 0), "first version\n");
    EXPECT_EQ(payload(parsed(m), 0), "first version\n");

    writeFile(dir_, "notes.txt", "second, longer version\n");
    EXPECT_EQ(payload(parsed(m), 0), "second, longer version\n");

    QFile::remove(path);
    try {
        m.render();
        ADD_FAILURE() << "a missing attachment was not reported";
    } catch (const net::SmtpError& e) {
        EXPECT_EQ(e.kind(), net::SmtpError::Kind::Message);
        EXPECT_NE(QString::fromStdString(e.what()).indexOf(path), -1);
    }
}

TEST_F(MailMessageTest, AttachmentIsEncodedOnceWhileTheFileStaysTheSame) {
    const QString path = writeFile(dir_, "price list.txt", QByteArray(5000, 'A'));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    MailMessage m;
    testmessages::address(m, "from@example.com", "to@example.org");
    m.addAttachment(path);
    EXPECT_EQ(payload(parsed(m), 0), QByteArray(5000, 'A'));

    // Same path, size and modification time: the part made for the first message serves.
    file.write(QByteArray(5000, 'B'));
    file.flush();
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    EXPECT_EQ(payload(parsed(m), 0), QByteArray(5000, 'A'));

    ASSERT_TRUE(file.setFileTime(modified.addSecs(1), QFileDevice::FileModificationTime));
    EXPECT_EQ(payload(parsed(m), 0), QByteArray(5000, 'B'));
}

TEST_F(MailMessageTest, FormattedBodyIsTheTextAndTheHtmlAsAlternativesWithItsPicturesRelated) {
    const QByteArray png = testmessages::binaryBytes(30000);
    const QString logo = writeFile(dir_, "logo.png", png);
    const QString pdf = writeFile(dir_, "invoice.pdf", "%PDF-1.4\n%%EOF\n");
    const QString plain = "Dear Ann,\n\n- one\n- two\n";
    const QString html = "<p>Dear <b>Ann</b>,</p>\n<img src=\"cid:logo.1@example\">\n";
    const std::vector<net::InlinePicture> pictures = {{logo, "logo.1@example"}};

    struct Case {
        const char* name;
        const char* contentType;
        bool withPicture;
        QStringList attachments;
        const char* expectedShape;
    };
    const Case cases[] = {
        {"formatted",
         "Multipart/Alternative",
         false,
         {},
         "multipart/alternative(text/plain,text/html)"},
        {"with a picture",
         "Multipart/Alternative",
         true,
         {},
         "multipart/alternative(text/plain,multipart/related(text/html,image/png))"},
        {"with a picture and an attachment",
         "Multipart/Mixed",
         true,
         {pdf},
         "multipart/mixed(multipart/alternative(text/plain,multipart/related(text/html,"
         "image/png)),application/pdf)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailMessage m;
        testmessages::address(m, "from@example.com", "to@example.org");
        m.setContentType(c.contentType);
        m.addFormattedPart(plain, html,
                           c.withPicture ? pictures : std::vector<net::InlinePicture>{});
        for (const QString& path : c.attachments) m.addAttachment(path);

        const QJsonObject s = parsed(m);
        const QJsonObject tree = s["tree"].toObject();
        EXPECT_EQ(testpeers::mimeShape(tree), c.expectedShape);
        EXPECT_TRUE(s["defects"].toArray().isEmpty());
        const QJsonObject alternative =
            c.attachments.isEmpty() ? tree : testpeers::mimeChild(tree, 0);
        EXPECT_EQ(testpeers::mimeText(testpeers::mimeChild(alternative, 0)), plain);
        const QJsonObject htmlHolder =
            c.withPicture ? testpeers::mimeChild(testpeers::mimeChild(alternative, 1), 0)
                          : testpeers::mimeChild(alternative, 1);
        EXPECT_EQ(testpeers::mimeText(htmlHolder), html);
        if (c.withPicture) {
            const QJsonObject related = testpeers::mimeChild(alternative, 1);
            EXPECT_EQ(related["type_parameter"].toString(), "text/html");
            const QJsonObject picture = testpeers::mimeChild(related, 1);
            EXPECT_EQ(picture["content_id"].toString(), "<logo.1@example>");
            EXPECT_EQ(picture["disposition"].toString(), "inline");
            EXPECT_EQ(picture["filename"].toString(), "logo.png");
            EXPECT_EQ(QByteArray::fromBase64(picture["payload_base64"].toString().toLatin1()), png);
        }
        if (!c.attachments.isEmpty()) {
            EXPECT_EQ(testpeers::mimeChild(tree, 1)["disposition"].toString(), "attachment");
            EXPECT_EQ(testpeers::mimeChild(tree, 1)["filename"].toString(), "invoice.pdf");
        }
    }
}

TEST_F(MailMessageTest, TextThatLooksLikeMimeStaysTheTextOfItsOwnPart) {
    // Every boundary this writer makes starts "=-"; a text that holds "--=-" lines and header
    // lines stays the text of its own part, in 7bit and in quoted-printable alike.
    const QString forged =
        "Ann\r\n--=-\r\nContent-Type: text/html\r\n\r\n<script>x</script>\r\n"
        "--=---\r\n=?utf-8?b?QmNjOiBldmVAZXhhbXBsZS5uZXQ=?=";
    for (const QString& tail : {QString(), QString::fromUtf8(" Grüße")}) {
        MailMessage m;
        testmessages::address(m, "from@example.com", "to@example.org");
        m.setContentType("Multipart/Alternative");
        m.addFormattedPart(forged + tail, "<p>" + forged.toHtmlEscaped() + tail + "</p>", {});
        const QJsonObject s = parsed(m);
        const QJsonObject tree = s["tree"].toObject();
        EXPECT_EQ(testpeers::mimeShape(tree), "multipart/alternative(text/plain,text/html)");
        EXPECT_EQ(testpeers::mimeText(testpeers::mimeChild(tree, 0)),
                  QString(forged + tail).replace("\r\n", "\n"));
        EXPECT_TRUE(s["defects"].toArray().isEmpty());
    }
}

}  // namespace
