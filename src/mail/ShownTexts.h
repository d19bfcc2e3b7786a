#pragma once

#include <QString>

namespace mail {

// The translation context of the mailing's own texts.
inline constexpr const char* kTextContext = "mail";

// One of the mailing's texts in the language of the installed translations: the window's
// process installs them, the command-line tools none, so these print the text as written.
QString Shown(const char* text);

// A text the mailing kept (a failure's reason in the send log, in the run's report), or a
// failure's words from below, in the reader's language when it is one of the mailing's own, the
// network layer's, the sign-in's or the data layer's, its numbers in the locale's digits; as
// kept otherwise (a server's reply, a system's or the engine's words).
QString ShownKept(const QString& kept);

}  // namespace mail
