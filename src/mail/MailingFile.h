#pragma once

#include "mail/ComposeDraft.h"

#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace mail {

// A mailing kept as a file of its own, to be opened and sent again: the subject, the body
// (plain, or formatted as Markdown), the attachments by path, the Reply-To and the pace. The
// file is UTF-8 JSON, one object with the draft's fields (DraftToJson) and
// "format": "tessaly-mailing"; "version" is 1. Fields a later version adds are ignored by
// this one; a file of another version is refused.
inline constexpr const char* kMailingFileFormat = "tessaly-mailing";

struct MailingFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes `mailing` to `path` (replaced whole, see ReplaceFile); throws DraftError.
void SaveMailingFile(const QString& path, ComposeDraft mailing);

// HTML made into the Markdown of a formatted body (the window does it with Qt's rich-text
// document; the command-line tools load no such library).
using HtmlToMarkdown = std::function<QString(const QString& html)>;

// The folder a message's parts are saved into, asked only for a message that has parts; none:
// the person declined, and nothing is opened.
using PartsFolder = std::function<std::optional<QString>()>;

// The mailing in `path`: a mailing file, or a message a mail program wrote (an .eml: "Save as
// file" of a draft). Of a message, the subject and Reply-To are taken, its text part as the
// plain body, its HTML part through `toMarkdown` as the formatted body (the pictures it shows
// by Content-ID then shown from their saved files), and its other parts saved into the folder
// `partsFolder` names (made when missing) and attached. A part's name is the sender's, cut to
// its last component and cleaned of control characters and leading dots, so that it never
// leads out of the folder; a file already there is never written over (the part gets
// "name (2)"). Nothing when `partsFolder` answers none. Throws MailingFileError when the file
// cannot be read, is neither, or is a message with an HTML part and `toMarkdown` is empty;
// and when a part cannot be saved.
std::optional<ComposeDraft> OpenMailingFile(const QString& path, const PartsFolder& partsFolder,
                                            const HtmlToMarkdown& toMarkdown);

// Where a message's parts go unless the person chooses: "NAME files" beside "NAME.eml".
QString PartsFolderBeside(const QString& messagePath);

// The name a part is saved under: `name` cut to its last component ("/" and "\" both count),
// without control characters and leading dots or blanks; "attachment" when nothing is left.
QString SafePartName(const QString& name);

}  // namespace mail
