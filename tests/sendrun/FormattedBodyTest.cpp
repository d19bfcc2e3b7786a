// The formatted body: Markdown rendered once into an HTML and a plain-text template, filled
// per client.

#include "mail/FormattedBody.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

mail::MergeValues values(const QString& fullName = "Ann Lee",
                         const QHash<QString, QString>& named = {}) {
    mail::MergeValues v;
    v.fullName = fullName;
    v.date = "04/03/2026";
    v.time = "09:07:05";
    v.named = named;
    return v;
}

QString plainOf(const QString& markdown) {
    return mail::FormattedBody::Render(markdown, QString()).plainText(values());
}

struct PlainCase {
    const char* name;
    const char* markdown;
    const char* plain;
};

TEST(FormattedBodyPlainText, ReadsWellWithoutMarkup) {
    const PlainCase cases[] = {
        {"emphasis without marks", "Dear **[FULLNAME]**, *see* ~~not~~ `this`.",
         "Dear Ann Lee, see not this.\n"},
        {"heading and paragraphs as lines", "# News\n\nFirst.\n\nSecond\nline.",
         "News\n\nFirst.\n\nSecond\nline.\n"},
        {"link as text and address", "See [our prices](https://example.com/p?a=1&b=2).",
         "See our prices <https://example.com/p?a=1&b=2>.\n"},
        {"a bare address once", "Visit https://example.com or www.example.org today.",
         "Visit https://example.com or www.example.org today.\n"},
        {"mail link", "Write to [us](mailto:info@example.com).",
         "Write to us <info@example.com>.\n"},
        {"a link of another kind is its text", "[Click](javascript:alert(1)) [here](#top)",
         "Click here\n"},
        {"bullets", "- one\n- two\n* three", "- one\n- two\n\n- three\n"},
        {"numbers from the first", "3. three\n4. four", "3. three\n4. four\n"},
        {"nested list", "1. one\n   - a\n   - b\n2. two", "1. one\n   - a\n   - b\n2. two\n"},
        {"list item of two lines", "- one\n  more\n- two", "- one\n  more\n- two\n"},
        {"quote", "> said\n> so\n\nafter", "> said\n> so\n\nafter\n"},
        {"picture as its alternative text", "![Our logo](https://example.com/logo.png \"t\") Hi",
         "Our logo Hi\n"},
        {"picture without alternative text is nothing", "A ![](http://x.example/p.png)B", "A B\n"},
        {"entities as characters", "&copy; &amp; &lt;b&gt; &#233;", "© & <b> é\n"},
        {"HTML is text", "<b>bold</b> <script>x()</script>", "<b>bold</b> <script>x()</script>\n"},
        {"table", "| a | b |\n|---|---|\n| 1 | 2 |", "a | b\n1 | 2\n"},
        {"rule", "above\n\n---\n\nbelow", "above\n\n----------\n\nbelow\n"},
        {"code block kept", "```\nx <y>\n  z\n```", "x <y>\n  z\n"},
        {"a placeholder is never Markdown's own", "[DATE]: 10 am\n\n[FULLNAME]\n\n[FULLNAME]: x",
         "04/03/2026: 10 am\n\nAnn Lee\n\nAnn Lee: x\n"},
        {"an upper-case link stays a link",
         "[PDF](https://example.com/a.pdf) [X][y]\n\n[y]: "
         "https://example.com/y",
         "PDF <https://example.com/a.pdf> X <https://example.com/y>\n"},
    };
    for (const PlainCase& c : cases)
        EXPECT_EQ(plainOf(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.plain)) << c.name;
}

class FormattedBodyHtml : public ::testing::Test {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir dir;
};

TEST_F(FormattedBodyHtml, NothingScriptedNothingLoadedFromElsewhereEveryElementStyled) {
    writeFile("logo.png", "png");
    const mail::FormattedBody body = mail::FormattedBody::Render(
        "# Hi\n\n<script>alert(1)</script> <img src=\"http://t.example/x.gif\">\n\n"
        "![Logo](logo.png) ![Tracker](https://t.example/pixel.gif) "
        "[bad](javascript:alert(1)) [good](https://example.com)\n\n"
        "<div onclick=\"x()\">raw</div>\n\n- item\n\n> quote\n\n| a |\n|---|\n| 1 |\n",
        dir.path());
    const QString html = body.html(values());
    EXPECT_FALSE(html.contains("<script", Qt::CaseInsensitive)) << html.toStdString();
    EXPECT_FALSE(html.contains("<div onclick"));
    EXPECT_FALSE(html.contains("javascript:"));
    EXPECT_TRUE(html.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    // The only addresses left: the link to https, and the picture sent with the message.
    static const QRegularExpression addresses("(href|src)=\"([^\"]*)\"");
    QStringList found;
    for (auto it = addresses.globalMatch(html); it.hasNext();) found << it.next().captured(2);
    ASSERT_EQ(body.pictures().size(), 1u);
    EXPECT_EQ(found, (QStringList{"cid:" + body.pictures()[0].contentId, "https://example.com"}));
    EXPECT_EQ(body.pictures()[0].path, dir.filePath("logo.png"));
    EXPECT_TRUE(html.contains(" Tracker <a")) << "a picture from the network shows its text";
    // md4c's elements all carry their look with them.
    static const QRegularExpression bareElement(
        "<(h1|p|ul|li|a|blockquote|table|th|td|img)[ >](?![^>]*style=)");
    EXPECT_FALSE(bareElement.match(html).hasMatch())
        << bareElement.match(html).captured(0).toStdString();
}

TEST_F(FormattedBodyHtml, APictureShownTwiceIsSentOnceAndAMissingOneIsNamed) {
    writeFile("logo.png", "png");
    const mail::FormattedBody body =
        mail::FormattedBody::Render("![a](logo.png) ![b](./logo.png) ![c](<logo.png>)", dir.path());
    EXPECT_EQ(body.pictures().size(), 1u);
    EXPECT_EQ(body.html(values()).count("cid:" + body.pictures()[0].contentId), 3);

    // A picture per client is not a thing: its placeholder names no file.
    for (const char* name : {"missing%20file.png", "[ID].png"}) {
        try {
            mail::FormattedBody::Render(QString("![a](%1)").arg(name), dir.path());
            ADD_FAILURE() << "a missing picture was not reported";
        } catch (const mail::FormattedBodyError& e) {
            const QString shown = QUrl::fromPercentEncoding(name);
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf(dir.filePath(shown)), -1) << e.what();
        }
    }
}

TEST_F(FormattedBodyHtml, AClientNameFullOfHtmlAndLineBreaksStaysText) {
    const QString hostile =
        "<img src=x onerror=alert(1)> \"Eve\"\r\nContent-Type: text/html\r\n\r\n--=-x--";
    const mail::FormattedBody body = mail::FormattedBody::Render(
        "Dear **[FULLNAME]** of [COMPANY], [see](https://example.com/?n=[FULLNAME]&c=[COMPANY])",
        dir.path());
    const mail::MergeValues v = values(hostile, {{"COMPANY", "A&B <i>"}});
    const QString html = body.html(v);
    EXPECT_FALSE(html.contains("<img"));
    EXPECT_FALSE(html.contains("<i>"));
    EXPECT_TRUE(html.contains("<strong>&lt;img src=x onerror=alert(1)&gt; &quot;Eve&quot;"));
    EXPECT_TRUE(html.contains(" of A&amp;B &lt;i&gt;,"));
    EXPECT_TRUE(html.contains(
        "href=\"https://example.com/?n=" + QString::fromLatin1(QUrl::toPercentEncoding(hostile)) +
        "&amp;c=A%26B%20%3Ci%3E\""))
        << html.toStdString();
    const QString plain = body.plainText(v);
    EXPECT_TRUE(plain.startsWith("Dear " + hostile + " of A&B <i>, see <https://example.com/?n="));
}

TEST_F(FormattedBodyHtml, RenderedOnceFilledForEachClient) {
    const mail::FormattedBody body = mail::FormattedBody::Render(
        "Dear [FIRSTNAME], [link](https://example.com/[ID]) [x] %5B", dir.path());
    for (const char* name : {"Ann", "Bob"}) {
        const QString html = body.html(values(name, {{"FIRSTNAME", name}, {"ID", name}}));
        EXPECT_TRUE(html.contains(QString("Dear ") + name + ", "));
        EXPECT_TRUE(html.contains(QString("href=\"https://example.com/") + name + "\""));
        EXPECT_TRUE(html.contains("[x] %5B"));
    }
}

}  // namespace
