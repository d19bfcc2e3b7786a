#pragma once

#include <QUrl>

namespace oauth {

// Hands `url` to the desktop's opener (xdg-open, which starts the person's default browser)
// and answers whether a browser took it: the opener's own exit status says so, as reporting
// that the opener merely started would not (an opener that finds no browser fails after it
// started). An opener still running after a few seconds is taken to have started a browser
// in the foreground, and is left running. False when there is no opener.
bool openInSystemBrowser(const QUrl& url);

}  // namespace oauth
