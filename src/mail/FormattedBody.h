#pragma once

#include "mail/MergeValues.h"
#include "platform/net/MailMessage.h"

#include <QString>
#include <stdexcept>
#include <vector>

namespace mail {

// A formatted body as a mailing keeps it (Markdown, the form a document survives saving and
// reopening in), rendered once per mailing into the two texts of a multipart/alternative
// message and filled per client:
//  - the HTML, by md4c's HTML renderer (CommonMark with tables, strike-through and bare
//    links; HTML written in the Markdown is shown as text, never passed on), then given
//    inline styles, since mail programs drop style sheets; links only to http, https,
//    mailto and tel addresses (any other link is kept as its text); pictures only from
//    local files, sent with the message and shown by Content-ID (a picture from the network
//    is shown as its alternative text: a message loads nothing from elsewhere);
//  - a plain text that reads well on its own: headings and paragraphs as lines with a blank
//    line between them, emphasis without marks, links as "text <address>", list items with
//    "- " or their number, quotes with "> ", pictures as their alternative text.
// Placeholders are filled in both as FillMergeText fills them, escaped for where they stand:
// as HTML in the HTML, percent-encoded inside a link's address.
class FormattedBody {
public:
    // Renders `markdown`; a picture named by a relative path is looked for in `folder`.
    // Throws FormattedBodyError naming a picture file that cannot be read.
    static FormattedBody Render(const QString& markdown, const QString& folder);

    QString plainText(const MergeValues& values) const;
    QString html(const MergeValues& values) const;
    // The picture files the HTML shows, each once, with their Content-IDs.
    const std::vector<net::InlinePicture>& pictures() const { return pictures_; }

    // A text of the rendered template where placeholders are filled; a link's address is
    // filled percent-encoded.
    struct Segment {
        bool url = false;
        QString text;
    };

private:
    std::vector<Segment> plain_;
    std::vector<Segment> html_;
    std::vector<net::InlinePicture> pictures_;
};

struct FormattedBodyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace mail
