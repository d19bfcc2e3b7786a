#include "forms/FormattedText.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <memory>
#include <vector>

namespace {

// Marks wherever they stand (a backslash before any ASCII punctuation shows it as itself).
const QString kMarksAnywhere = QStringLiteral("\\`*_~<>|()!=&");

bool isAddress(const QString& word) {
    return word.contains(QLatin1String("://")) || word.startsWith(QLatin1String("www.")) ||
           (word.contains(QLatin1Char('@')) && word.contains(QLatin1Char('.')));
}

QString escapedWord(const QString& word, bool firstOfBlock) {
    static const QRegularExpression placeholder(QStringLiteral("\\[[A-Z0-9_]+\\]"));
    static const QRegularExpression numbered(QStringLiteral("^\\d+[.)]"));
    const qsizetype listNumberEnd = firstOfBlock ? numbered.match(word).capturedLength() : 0;
    QString out;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QRegularExpressionMatch name =
            placeholder.match(word, i, QRegularExpression::NormalMatch,
                              QRegularExpression::AnchorAtOffsetMatchOption);
        if (name.hasMatch()) {  // kept whole, so that the mailing still finds it
            out += name.captured();
            i += name.capturedLength() - 1;
            continue;
        }
        const QChar c = word.at(i);
        const bool blockMark =
            firstOfBlock && i == 0 &&
            (c == QLatin1Char('#') || c == QLatin1Char('-') || c == QLatin1Char('+'));
        if (kMarksAnywhere.contains(c) || c == QLatin1Char('[') || c == QLatin1Char(']') ||
            blockMark || (listNumberEnd > 0 && i == listNumberEnd - 1))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Blanks and line breaks between words. Markdown drops the blanks that begin a line, and four
// of them before a paragraph's text would make it code: the first becomes a no-break space,
// which stays as it is. A line break within the paragraph (U+2028) is written as a line's
// end, which Markdown reads as a blank unless a backslash ends the line; the next line may
// again start a list, so `lineStart` becomes true.
QString escapedBlanks(const QString& blanks, bool& lineStart) {
    QString out;
    for (const QChar c : blanks) {
        if (c == QChar::LineSeparator) {
            out += QLatin1Char('\\');
            out += c;
            lineStart = true;
            continue;
        }
        const bool indent = lineStart && (c == QLatin1Char(' ') || c == QLatin1Char('\t'));
        out += indent ? QChar(QChar::Nbsp) : c;
        if (indent) lineStart = false;
    }
    return out;
}

// `text` with its Markdown marks escaped; `atBlockStart`: it begins a paragraph, where "#",
// "-", "+" and "1." also mark something.
QString escapedMarkdownText(const QString& text, bool atBlockStart) {
    // Blanks and line breaks (a paragraph's own, U+2028, among them), and the words between.
    static const QRegularExpression words(QStringLiteral("([\\s\\x{2028}]+)|([^\\s\\x{2028}]+)"));
    QString out;
    bool first = atBlockStart;
    for (auto it = words.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch piece = it.next();
        const QString word = piece.captured(2);
        if (word.isEmpty()) {
            out += escapedBlanks(piece.captured(1), first);
            continue;
        }
        out += isAddress(word) ? word : escapedWord(word, first);
        first = false;
    }
    return out;
}

}  // namespace

QString MarkdownOf(const QTextDocument& document) {
    // Each piece of text is read before any is replaced: a fragment is an index into the
    // document, which a replacement may reuse.
    struct Piece {
        int position;
        int length;
        QString text;
        QTextCharFormat format;
    };
    const std::unique_ptr<QTextDocument> copy(document.clone());
    std::vector<Piece> pieces;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || f.charFormat().isImageFormat()) continue;
            pieces.push_back({f.position(), f.length(),
                              escapedMarkdownText(f.text(), f.position() == block.position()),
                              f.charFormat()});
        }
    }
    // From the last, so that the positions of the ones before stay right.
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        QTextCursor cursor(copy.get());
        cursor.setPosition(piece->position);
        cursor.setPosition(piece->position + piece->length, QTextCursor::KeepAnchor);
        cursor.insertText(piece->text, piece->format);
    }
    return copy->toMarkdown(QTextDocument::MarkdownDialectGitHub);
}
