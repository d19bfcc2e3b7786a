// Mailings as files: what is saved opens as the same mailing, and the messages two common
// mail programs save as drafts (fixtures written from their published formats) open as
// mailings whose parts never leave the chosen folder nor replace a file there.

#include "mail/MailingFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString dataFile(const char* name) { return QStringLiteral(MAIL_DATA_DIR "/") + name; }

// The HTML itself as the "Markdown", so that the tests see what the reader made of it.
QString unchanged(const QString& html) { return html; }

// Opens `path` with its parts, if any, in `folder`.
mail::ComposeDraft openWithParts(const QString& path, const QString& folder,
                                 const mail::HtmlToMarkdown& toMarkdown) {
    const std::optional<mail::ComposeDraft> opened = mail::OpenMailingFile(
        path, [&folder] { return std::optional<QString>(folder); }, toMarkdown);
    if (!opened) throw std::logic_error("nothing opened");
    return *opened;
}

class MailingFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(MailingFileTest, ASavedMailingOpensAsTheSameMailing) {
    struct Case {
        const char* name;
        mail::ComposeDraft mailing;
    };
    const Case cases[] = {
        {"plain", {"Neue Preise für [FULLNAME]", "Liebe Grüße\r\nZeile 2\n", {}, 0, {}}},
        {"formatted",
         {"Invitation",
          "",
          {},
          30,
          {},
          true,
          "# Hi [FIRSTNAME]\n\n- **one**\n- ![Logo](logo.png)\n"}},
        {"attachments",
         {"Statement", "See attached", {"/srv/a, b.pdf", "/srv/ünï cödé.txt", "rel/c"}, 5, {}}},
        {"reply-to",
         {"Hi", "x", {}, 0, {}, false, {}, QString::fromUtf8("Büro Bow <buero@example.com>")}},
        {"everything",
         {"[COMPANY]", "plain too", {"/tmp/x.pdf"}, 120, {}, true, "**b**", "desk@example.com"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".mailing");
        mail::SaveMailingFile(path, c.mailing);
        const QJsonObject written = QJsonDocument::fromJson(contentOf(path)).object();
        EXPECT_EQ(written["format"].toString(), "tessaly-mailing");
        EXPECT_EQ(written["version"].toInt(), 1);
        const mail::ComposeDraft opened = openWithParts(path, dir.filePath("parts"), {});
        EXPECT_EQ(opened.subject, c.mailing.subject);
        EXPECT_EQ(opened.body, c.mailing.body);
        EXPECT_EQ(opened.formatted, c.mailing.formatted);
        EXPECT_EQ(opened.markdown, c.mailing.markdown);
        EXPECT_EQ(opened.attachments, c.mailing.attachments);
        EXPECT_EQ(opened.replyTo, c.mailing.replyTo);
        EXPECT_EQ(opened.pacePerMinute, c.mailing.pacePerMinute);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("parts")));
        // Saved again over the first, it is replaced whole.
        mail::SaveMailingFile(path, c.mailing);
        EXPECT_EQ(openWithParts(path, {}, {}).subject, c.mailing.subject);
    }
}

TEST_F(MailingFileTest, AFileThatIsNoMailingOfThisVersionIsRefusedWithItsName) {
    const QString later = dir.filePath("later.mailing");
    {
        QFile f(later);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"format":"tessaly-mailing","version":2,"saved":"2027-01-01T00:00:00Z"})");
    }
    const QString other = dir.filePath("other.json");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"version":1,"saved":"2027-01-01T00:00:00Z","subject":"a draft"})");
    }
    const QString text = dir.filePath("notes.txt");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some words\nand more\n");
    }
    for (const QString& path : {later, other, text, dir.filePath("missing.mailing")}) {
        SCOPED_TRACE(path.toStdString());
        try {
            openWithParts(path, dir.filePath("parts"), unchanged);
            ADD_FAILURE() << "opened";
        } catch (const mail::MailingFileError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
        }
    }
}

TEST_F(MailingFileTest, AThunderbirdDraftOpensWithItsTextHtmlPictureAndAttachment) {
    const QString folder = dir.filePath("parts");
    const mail::ComposeDraft m =
        openWithParts(dataFile("thunderbird-draft.eml"), folder, unchanged);
    EXPECT_EQ(m.subject, QString::fromUtf8("Einladung für [FIRSTNAME]"));  // RFC 2047
    EXPECT_EQ(m.replyTo, "Front Desk <desk@example.com>");
    EXPECT_TRUE(m.formatted);
    EXPECT_TRUE(m.body.startsWith("Liebe [FIRSTNAME],\n")) << m.body.toStdString();
    EXPECT_TRUE(m.body.contains(QString::fromUtf8("Vorträge")));
    // Quoted-printable decoded, soft line break joined; the picture shown from its file.
    EXPECT_TRUE(m.markdown.contains("href=\"https://example.com/programm\""))
        << m.markdown.toStdString();
    EXPECT_TRUE(m.markdown.contains(QString::fromUtf8("<li>Vorträge</li>")));
    const QString logo = QDir(folder).absoluteFilePath("logo.png");
    EXPECT_TRUE(m.markdown.contains("src=\"" +
                                    QUrl::fromLocalFile(logo).toString(QUrl::FullyEncoded) + "\""))
        << m.markdown.toStdString();
    EXPECT_FALSE(m.markdown.contains("cid:"));
    // RFC 2231 file name; the picture is no attachment.
    const QString pdf = QDir(folder).absoluteFilePath(QString::fromUtf8("Preisliste für 2027.pdf"));
    EXPECT_EQ(m.attachments, QStringList{pdf});
    EXPECT_EQ(contentOf(pdf), "%PDF-1.4\n%%EOF\n");
    EXPECT_EQ(contentOf(logo).left(8), QByteArray("\x89PNG\r\n\x1a\n"));
}

TEST_F(MailingFileTest, AnAppleMailDraftsHostileNameStaysInTheFolderAndNothingIsReplaced) {
    const QString folder = dir.filePath("parts");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Already there: a file of the same name, and a link planted where a part would go.
    {
        QFile f(QDir(folder).filePath("kopf.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    const QString victim = dir.filePath("victim");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    ASSERT_TRUE(QFile::link(victim, QDir(folder).filePath("x")));

    const mail::ComposeDraft m = openWithParts(dataFile("applemail-draft.eml"), folder, unchanged);
    EXPECT_EQ(m.subject, QString::fromUtf8("Preise 2027 – für [COMPANY]"));  // Base64 word
    EXPECT_EQ(m.body, QString::fromUtf8("Guten Tag [FULLNAME],\n\nanbei unsere Preise für 2027."));
    EXPECT_TRUE(m.markdown.contains("<i>Preise</i>")) << m.markdown.toStdString();
    EXPECT_TRUE(
        m.markdown.contains(QUrl::fromLocalFile(QDir(folder).absoluteFilePath("kopf (2).png"))
                                .toString(QUrl::FullyEncoded)))
        << m.markdown.toStdString();
    EXPECT_EQ(
        m.attachments,
        (QStringList{QDir(folder).absoluteFilePath("x (2)"),
                     QDir(folder).absoluteFilePath(QString::fromUtf8("Bestellung März.pdf"))}));
    EXPECT_EQ(contentOf(QDir(folder).filePath("kopf.png")), "mine");
    EXPECT_EQ(contentOf(victim), "keep");
    EXPECT_EQ(contentOf(QDir(folder).filePath("x (2)")), "hostile\n");
    // Nothing was written outside the folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath("../x")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"parts", "victim"}));
}

TEST_F(MailingFileTest, AMessageWithAnHtmlPartNeedsTheWindowsReader) {
    try {
        openWithParts(dataFile("thunderbird-draft.eml"), dir.filePath("parts"), {});
        ADD_FAILURE() << "opened";
    } catch (const mail::MailingFileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("composition window")) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("parts")));
}

TEST_F(MailingFileTest, AFolderDeclinedOpensNothingAndAMessageWithoutPartsAsksForNone) {
    int asked = 0;
    const auto declined = [&asked] {
        ++asked;
        return std::optional<QString>();
    };
    EXPECT_FALSE(mail::OpenMailingFile(dataFile("applemail-draft.eml"), declined, unchanged));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    const QString plain = dir.filePath("plain.eml");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "From: a@example.com\r\nSubject: Hello\r\nContent-Type: text/plain; "
            "charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
            "Gr=FC=DFe\r\n");
    }
    const std::optional<mail::ComposeDraft> opened =
        mail::OpenMailingFile(plain, declined, {});  // no HTML: no reader needed
    ASSERT_TRUE(opened);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(opened->subject, "Hello");
    EXPECT_EQ(opened->body, QString::fromUtf8("Grüße\n"));
    EXPECT_FALSE(opened->formatted);
    EXPECT_TRUE(opened->markdown.isEmpty());
    EXPECT_TRUE(opened->attachments.isEmpty());
}

TEST(SafePartName, NoNameLeadsOutOfItsFolder) {
    const struct {
        const char* given;
        const char* saved;
    } cases[] = {
        {"../../x", "x"},
        {"..\\..\\windows\\evil.exe", "evil.exe"},
        {"/etc/passwd", "passwd"},
        {"..", "attachment"},
        {".", "attachment"},
        {"", "attachment"},
        {".bashrc", "bashrc"},
        {"a\r\nb\x01.pdf", "ab.pdf"},
        {"  report.pdf ", "report.pdf"},
        {"dir/", "attachment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(mail::SafePartName(QString::fromUtf8(c.given)), QString::fromUtf8(c.saved));
    }
}

}  // namespace
