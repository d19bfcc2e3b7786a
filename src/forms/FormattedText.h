#pragma once

#include <QString>

class QTextDocument;

// The Markdown of a formatted body as the composition window keeps and sends it: what
// QTextDocument's own writer makes of `document`, with the text escaped first. The writer
// puts text out as it stands, so that a typed "*sale*", "# 3" at the start of a line or
// "1. " would come back from the Markdown as emphasis, a heading or a list. Words that are
// web or mail addresses stay as they are (a bare address becomes a link), and so do the
// placeholders ("[FIRSTNAME]"). Read back with setMarkdown, the text is as typed.
QString MarkdownOf(const QTextDocument& document);
