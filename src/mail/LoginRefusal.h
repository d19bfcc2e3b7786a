#pragma once

#include <QString>

namespace mail {

// What most likely lies behind a server's refusal of the sign-in, and what to change, for
// the one message that ends a run. `code` and `text` are the server's reply (the text
// without the code, starting with its enhanced status code when it sends one); `oauth`
// tells a token sign-in from Simple Login.
QString LoginRefusalCause(int code, const QString& text, bool oauth);

}  // namespace mail
