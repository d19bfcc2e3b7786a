#include "mail/FormattedBody.h"

#include "mail/ShownTexts.h"
#include "platform/net/MimeHeaders.h"

#include <md4c-html.h>
#include <md4c.h>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace mail {

namespace {

using Segment = FormattedBody::Segment;

// A placeholder stands in the Markdown as a name between two characters of the private use
// area while it is rendered, so that Markdown never reads it as its own: "[DATE]: 10 am" on a
// line of its own would otherwise be a link definition and vanish. Brackets before "(" or "["
// are a link's text and stay.
constexpr char16_t kOpen = 0xE000;
constexpr char16_t kClose = 0xE001;

// A text of the template with its placeholders' brackets back.
QString unshielded(QString text) {
    text.replace(QChar(kOpen), QLatin1Char('['));
    text.replace(QChar(kClose), QLatin1Char(']'));
    return text;
}

// CommonMark with tables, strike-through and bare links (www.example.com, https://...);
// HTML in the Markdown is text.
constexpr unsigned kMarkdownFlags =
    MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_PERMISSIVEAUTOLINKS | MD_FLAG_NOHTML;

const QStringList& linkSchemes() {
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("mailto"), QStringLiteral("tel")};
    return schemes;
}

// The scheme of an address ("https" of "https://..."), empty when it has none.
QString schemeOf(const QString& address) {
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = scheme.match(address);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool isLinkable(const QString& address) { return linkSchemes().contains(schemeOf(address)); }

void appendOutput(const MD_CHAR* text, MD_SIZE size, void* userdata) {
    static_cast<QByteArray*>(userdata)->append(text, qsizetype(size));
}

QString htmlOf(const QByteArray& markdown) {
    QByteArray out;
    out.reserve(markdown.size() * 2);
    md_html(markdown.constData(), MD_SIZE(markdown.size()), appendOutput, &out, kMarkdownFlags, 0);
    return QString::fromUtf8(out);
}

QString unescapedHtml(QString text) {
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// An entity of the Markdown ("&copy;", "&#233;") as the character it stands for: md4c keeps
// the table of entities to itself, so its HTML renderer decodes it ("<p>©</p>").
QString decodedEntity(const MD_CHAR* text, MD_SIZE size) {
    QString html = htmlOf(QByteArray(text, qsizetype(size))).trimmed();
    if (html.startsWith(QLatin1String("<p>")) && html.endsWith(QLatin1String("</p>")))
        html = html.mid(3, html.size() - 7);
    return unescapedHtml(html);
}

QString attributeText(const MD_ATTRIBUTE& attribute) {
    QString out;
    for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
        const MD_OFFSET begin = attribute.substr_offsets[i];
        const MD_SIZE size = attribute.substr_offsets[i + 1] - begin;
        switch (attribute.substr_types[i]) {
        case MD_TEXT_ENTITY: out += decodedEntity(attribute.text + begin, size); break;
        case MD_TEXT_NULLCHAR: out += QChar(QChar::ReplacementCharacter); break;
        default: out += QString::fromUtf8(attribute.text + begin, qsizetype(size)); break;
        }
    }
    return out;
}

// The plain-text part, written from md4c's parse of the Markdown.
class PlainWriter {
public:
    static std::vector<Segment> write(const QByteArray& markdown) {
        PlainWriter w;
        MD_PARSER parser{};
        parser.flags = kMarkdownFlags;
        parser.enter_block = [](MD_BLOCKTYPE t, void* d, void* u) {
            return static_cast<PlainWriter*>(u)->enterBlock(t, d);
        };
        parser.leave_block = [](MD_BLOCKTYPE t, void* d, void* u) {
            return static_cast<PlainWriter*>(u)->leaveBlock(t, d);
        };
        parser.enter_span = [](MD_SPANTYPE t, void* d, void* u) {
            return static_cast<PlainWriter*>(u)->enterSpan(t, d);
        };
        parser.leave_span = [](MD_SPANTYPE t, void*, void* u) {
            return static_cast<PlainWriter*>(u)->leaveSpan(t);
        };
        parser.text = [](MD_TEXTTYPE t, const MD_CHAR* text, MD_SIZE size, void* u) {
            return static_cast<PlainWriter*>(u)->text(t, text, size);
        };
        md_parse(markdown.constData(), MD_SIZE(markdown.size()), &parser, &w);
        w.endLine();
        w.flush();
        return std::move(w.segments_);
    }

private:
    struct List {
        bool ordered = false;
        unsigned next = 1;
    };
    struct Link {
        QString address;
        QString text;
    };

    int enterBlock(MD_BLOCKTYPE type, void* detail) {
        switch (type) {
        case MD_BLOCK_DOC:
        case MD_BLOCK_THEAD:
        case MD_BLOCK_TBODY: return 0;
        case MD_BLOCK_UL: lists_.push_back({false, 1}); return 0;
        case MD_BLOCK_OL:
            lists_.push_back({true, static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start});
            return 0;
        case MD_BLOCK_LI: {
            endLine();
            separate();
            List& list = lists_.back();
            marker_ = list.ordered ? QString::number(list.next++) + QStringLiteral(". ")
                                   : QStringLiteral("- ");
            prefixes_.push_back(QString(marker_.size(), QLatin1Char(' ')));
            return 0;
        }
        case MD_BLOCK_QUOTE:
            endLine();
            separate();
            prefixes_.push_back(QStringLiteral("> "));
            return 0;
        case MD_BLOCK_TR:
            endLine();
            cell_ = 0;
            return 0;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            if (cell_++ > 0) put(QStringLiteral(" | "));
            return 0;
        case MD_BLOCK_HR:
            endLine();
            separate();
            put(QStringLiteral("----------"));
            return 0;
        default:  // paragraphs, headings, code, tables
            endLine();
            separate();
            return 0;
        }
    }

    int leaveBlock(MD_BLOCKTYPE type, void*) {
        switch (type) {
        case MD_BLOCK_UL:
        case MD_BLOCK_OL:
            lists_.pop_back();
            if (lists_.empty()) blankBefore_ = true;
            return 0;
        case MD_BLOCK_LI:
            endLine();
            marker_.clear();
            prefixes_.pop_back();
            return 0;
        case MD_BLOCK_QUOTE:
            endLine();
            prefixes_.pop_back();
            blankBefore_ = true;
            return 0;
        case MD_BLOCK_DOC:
        case MD_BLOCK_THEAD:
        case MD_BLOCK_TBODY:
        case MD_BLOCK_TR:
        case MD_BLOCK_TH:
        case MD_BLOCK_TD: return 0;
        default:
            endLine();
            blankBefore_ = true;
            return 0;
        }
    }

    int enterSpan(MD_SPANTYPE type, void* detail) {
        if (type == MD_SPAN_IMG) ++pictureDepth_;
        if (type == MD_SPAN_A && pictureDepth_ == 0)
            links_.push_back({attributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href), {}});
        return 0;
    }

    int leaveSpan(MD_SPANTYPE type) {
        if (type == MD_SPAN_IMG && --pictureDepth_ == 0) {
            put(alternative_.simplified());
            alternative_.clear();
        }
        if (type == MD_SPAN_A && pictureDepth_ == 0) {
            const Link link = links_.back();
            links_.pop_back();
            QString shown = link.address;
            if (schemeOf(shown) == QLatin1String("mailto")) shown = shown.mid(7);
            // A bare address ("www.example.com" links to "http://www.example.com") is shown once.
            const bool bare = link.address.endsWith(QStringLiteral("://") + link.text) ||
                              link.text == shown || link.text == link.address;
            if (isLinkable(link.address) && !bare) {
                put(QStringLiteral(" <"));
                putAddress(shown);
                put(QStringLiteral(">"));
            }
        }
        return 0;
    }

    int text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size) {
        switch (type) {
        case MD_TEXT_BR:
        case MD_TEXT_SOFTBR: words(QStringLiteral("\n")); return 0;
        case MD_TEXT_ENTITY: words(decodedEntity(text, size)); return 0;
        case MD_TEXT_NULLCHAR: words(QString(QChar(QChar::ReplacementCharacter))); return 0;
        default: words(QString::fromUtf8(text, qsizetype(size))); return 0;
        }
    }

    // Text of the document: inside a picture it is the picture's alternative text.
    void words(const QString& text) {
        if (pictureDepth_ > 0) {
            alternative_ += text;
            return;
        }
        for (Link& link : links_) link.text += text;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) endLine(true);
            put(lines[i]);
        }
    }

    void put(const QString& text) {
        if (text.isEmpty()) return;
        startLine();
        current_ += text;
    }

    void putAddress(const QString& address) {
        startLine();
        flush();
        segments_.push_back({true, address});
    }

    void startLine() {
        if (!atLineStart_) return;
        atLineStart_ = false;
        current_ += linePrefix();
    }

    // The containers' prefixes; a list item's first line shows its marker in place of the
    // item's own indent.
    QString linePrefix() {
        QString prefix;
        for (qsizetype i = 0; i < prefixes_.size(); ++i) {
            const bool itemsOwn = i == prefixes_.size() - 1 && !marker_.isEmpty();
            prefix += itemsOwn ? marker_ : prefixes_[i];
        }
        marker_.clear();
        return prefix;
    }

    // Ends the line at hand; `always`: also an empty one (a line break in the text).
    void endLine(bool always = false) {
        if (atLineStart_ && !always) return;
        if (atLineStart_) startLine();
        current_ += QLatin1Char('\n');
        atLineStart_ = true;
        wroteAnything_ = true;
    }

    // A blank line between two blocks, carrying the quote marks of the containers.
    void separate() {
        if (blankBefore_ && wroteAnything_) {
            QString prefix;
            for (const QString& p : prefixes_)
                if (p.startsWith(QLatin1Char('>'))) prefix += p;
            current_ += prefix.trimmed() + QLatin1Char('\n');
        }
        blankBefore_ = false;
    }

    void flush() {
        if (!current_.isEmpty()) segments_.push_back({false, current_});
        current_.clear();
    }

    std::vector<Segment> segments_;
    QString current_;
    std::vector<List> lists_;
    std::vector<Link> links_;
    QStringList prefixes_;
    QString marker_;
    QString alternative_;
    int pictureDepth_ = 0;
    int cell_ = 0;
    bool atLineStart_ = true;
    bool blankBefore_ = false;
    bool wroteAnything_ = false;
};

// Inline styles, since many mail programs drop a style sheet; one look for every message.
const QHash<QString, QString>& inlineStyles() {
    static const QString text = QStringLiteral("margin:0 0 12px 0;");
    static const QHash<QString, QString> styles = {
        {QStringLiteral("h1"), QStringLiteral("margin:0 0 12px 0;font-size:24px;line-height:1.25")},
        {QStringLiteral("h2"), QStringLiteral("margin:0 0 12px 0;font-size:20px;line-height:1.25")},
        {QStringLiteral("h3"), QStringLiteral("margin:0 0 10px 0;font-size:17px;line-height:1.3")},
        {QStringLiteral("h4"), QStringLiteral("margin:0 0 8px 0;font-size:15px")},
        {QStringLiteral("h5"), QStringLiteral("margin:0 0 8px 0;font-size:14px")},
        {QStringLiteral("h6"), QStringLiteral("margin:0 0 8px 0;font-size:13px")},
        {QStringLiteral("p"), text + QStringLiteral("line-height:1.5")},
        {QStringLiteral("ul"), text + QStringLiteral("padding-left:24px")},
        {QStringLiteral("ol"), text + QStringLiteral("padding-left:24px")},
        {QStringLiteral("li"), QStringLiteral("margin:0 0 4px 0")},
        {QStringLiteral("a"), QStringLiteral("color:#1a5fb4;text-decoration:underline")},
        {QStringLiteral("blockquote"),
         text + QStringLiteral("padding:0 0 0 12px;border-left:3px solid #cccccc;color:#555555")},
        {QStringLiteral("pre"),
         text + QStringLiteral("padding:8px;background-color:#f4f4f4;white-space:pre-wrap;"
                               "font-family:'Courier New',Courier,monospace;font-size:13px")},
        {QStringLiteral("code"), QStringLiteral("font-family:'Courier New',Courier,monospace")},
        {QStringLiteral("table"), text + QStringLiteral("border-collapse:collapse")},
        {QStringLiteral("th"),
         QStringLiteral("border:1px solid #cccccc;padding:4px 8px;text-align:left")},
        {QStringLiteral("td"), QStringLiteral("border:1px solid #cccccc;padding:4px 8px")},
        {QStringLiteral("hr"),
         QStringLiteral("border:0;border-top:1px solid #cccccc;margin:16px 0")},
        {QStringLiteral("img"), QStringLiteral("max-width:100%;height:auto;border:0")},
    };
    return styles;
}

const QString& documentStart() {
    static const QString start = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "</head>\n<body style=\"margin:0;padding:0;background-color:#ffffff\">\n"
        "<div style=\"max-width:640px;padding:16px;font-family:Arial,Helvetica,sans-serif;"
        "font-size:15px;line-height:1.5;color:#222222\">\n");
    return start;
}

const QString& documentEnd() {
    static const QString end = QStringLiteral("</div>\n</body>\n</html>\n");
    return end;
}

// The attributes of one tag as md4c writes them: name="value", values HTML-escaped.
QHash<QString, QString> attributesOf(const QString& tag) {
    static const QRegularExpression attribute(QStringLiteral("([a-z]+)=\"([^\"]*)\""));
    QHash<QString, QString> attributes;
    for (auto it = attribute.globalMatch(tag); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        attributes.insert(m.captured(1), m.captured(2));
    }
    return attributes;
}

// md4c's HTML made into the message's HTML: inline styles on every element, links kept only
// to the addresses a message may point to, pictures sent with the message.
class HtmlStyler {
public:
    HtmlStyler(const QString& folder, std::vector<net::InlinePicture>& pictures)
        : folder_(folder), pictures_(pictures) {}

    std::vector<Segment> style(const QString& html) {
        current_ = documentStart();
        qsizetype from = 0;
        // Outside a tag md4c escapes every "<", so each one starts a tag of its own writing.
        for (qsizetype open = html.indexOf(QLatin1Char('<')); open >= 0;
             open = html.indexOf(QLatin1Char('<'), from)) {
            const qsizetype close = html.indexOf(QLatin1Char('>'), open);
            current_ += QStringView(html).mid(from, open - from);
            tag(html.mid(open, close + 1 - open));
            from = close + 1;
        }
        current_ += QStringView(html).mid(from);
        current_ += documentEnd();
        segments_.push_back({false, current_});
        return std::move(segments_);
    }

private:
    void tag(const QString& tag) {
        static const QRegularExpression name(QStringLiteral("^<([a-z0-9]+)"));
        const QRegularExpressionMatch match = name.match(tag);
        if (!match.hasMatch()) {  // a closing tag
            current_ += tag;
            return;
        }
        const QString element = match.captured(1);
        if (element == QLatin1String("img")) return picture(attributesOf(tag));
        if (element == QLatin1String("a")) return link(attributesOf(tag));
        const QString style = inlineStyles().value(element);
        current_ += style.isEmpty() ? tag
                                    : tag.left(match.capturedEnd()) + QStringLiteral(" style=\"") +
                                          style + QLatin1Char('"') + tag.mid(match.capturedEnd());
    }

    void link(const QHash<QString, QString>& attributes) {
        // md4c writes the address percent-encoded, a placeholder's brackets as %5B and %5D;
        // in the template they are brackets again, to be filled.
        QString address = unescapedHtml(attributes.value(QStringLiteral("href")));
        current_ += QStringLiteral("<a");
        if (isLinkable(address)) {
            address.replace(QLatin1String("%5B"), QLatin1String("["));
            address.replace(QLatin1String("%5D"), QLatin1String("]"));
            current_ += QStringLiteral(" href=\"");
            segments_.push_back({false, current_});
            segments_.push_back({true, address});
            current_ = QStringLiteral("\"");
        }
        if (attributes.contains(QStringLiteral("title")))
            current_ += QStringLiteral(" title=\"") + attributes.value(QStringLiteral("title")) +
                        QLatin1Char('"');
        current_ += QStringLiteral(" style=\"") + inlineStyles().value(QStringLiteral("a")) +
                    QStringLiteral("\">");
    }

    void picture(const QHash<QString, QString>& attributes) {
        const QString alternative = attributes.value(QStringLiteral("alt"));
        const QString source = QUrl::fromPercentEncoding(
            unescapedHtml(attributes.value(QStringLiteral("src"))).toUtf8());
        const QString scheme = schemeOf(source);
        if (!scheme.isEmpty() && scheme != QLatin1String("file")) {
            current_ += alternative;  // nothing is loaded from the network
            return;
        }
        const QString path = localPath(source);
        current_ += QStringLiteral("<img src=\"cid:") + contentIdOf(path) +
                    QStringLiteral("\" alt=\"") + alternative + QLatin1Char('"');
        if (attributes.contains(QStringLiteral("title")))
            current_ += QStringLiteral(" title=\"") + attributes.value(QStringLiteral("title")) +
                        QLatin1Char('"');
        current_ += QStringLiteral(" style=\"") + inlineStyles().value(QStringLiteral("img")) +
                    QStringLiteral("\">");
    }

    QString localPath(const QString& source) const {
        const QString path = schemeOf(source).isEmpty() ? source : QUrl(source).toLocalFile();
        const QFileInfo info(QDir(folder_).filePath(path));
        if (!info.isFile() || !info.isReadable())
            throw FormattedBodyError(
                Shown(QT_TRANSLATE_NOOP("mail", "The picture %1 could not be read"))
                    .arg(unshielded(info.filePath()))
                    .toStdString());
        return info.absoluteFilePath();
    }

    // One part per picture file, however often the text shows it.
    QString contentIdOf(const QString& path) {
        for (const net::InlinePicture& picture : pictures_)
            if (picture.path == path) return picture.contentId;
        const QString id = QStringLiteral("picture%1.").arg(pictures_.size() + 1) +
                           QString::fromStdString(net::newMessageId());
        pictures_.push_back({path, id});
        return id;
    }

    QString folder_;
    std::vector<net::InlinePicture>& pictures_;
    std::vector<Segment> segments_;
    QString current_;
};

QString shielded(const QString& markdown) {
    static const QRegularExpression placeholder(
        QStringLiteral("\\[([\\p{Lu}\\p{N}_]+)\\](?![(\\[])"));
    QString out = markdown;
    out.replace(placeholder, QString(QChar(kOpen)) + QStringLiteral("\\1") + QChar(kClose));
    return out;
}

// The brackets back, in text and (percent-encoded by md4c) in a link's address.
void unshield(std::vector<Segment>& segments) {
    for (Segment& segment : segments) {
        segment.text = unshielded(segment.text);
        if (!segment.url) continue;
        segment.text.replace(QLatin1String("%EE%80%80"), QLatin1String("["));
        segment.text.replace(QLatin1String("%EE%80%81"), QLatin1String("]"));
    }
}

QString filled(const std::vector<Segment>& segments, const MergeValues& values, FillEscape text) {
    QString out;
    for (const Segment& segment : segments) {
        if (!segment.url) {
            out += FillMergeText(segment.text, values, text);
            continue;
        }
        QString address = FillMergeText(segment.text, values, FillEscape::Url);
        if (text == FillEscape::Html) {  // brackets of no placeholder go back as md4c wrote them
            address.replace(QLatin1Char('['), QLatin1String("%5B"));
            address.replace(QLatin1Char(']'), QLatin1String("%5D"));
            address.replace(QLatin1Char('&'), QLatin1String("&amp;"));
        }
        out += address;
    }
    return out;
}

}  // namespace

FormattedBody FormattedBody::Render(const QString& markdown, const QString& folder) {
    const QByteArray utf8 = shielded(markdown).toUtf8();
    FormattedBody body;
    body.plain_ = PlainWriter::write(utf8);
    body.html_ = HtmlStyler(folder, body.pictures_).style(htmlOf(utf8));
    unshield(body.plain_);
    unshield(body.html_);
    return body;
}

QString FormattedBody::plainText(const MergeValues& values) const {
    return filled(plain_, values, FillEscape::None);
}

QString FormattedBody::html(const MergeValues& values) const {
    return filled(html_, values, FillEscape::Html);
}

}  // namespace mail
