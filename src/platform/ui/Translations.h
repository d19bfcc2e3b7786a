#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// Installs the translations for the system's language (QLocale::system(), i.e. LANG and
// LC_MESSAGES): Qt's own texts (buttons of the boxes, the file dialog) from Qt's folder,
// and the program's `<name>_<language>.qm` from the first of `folders` that holds one. In
// English, or where no file for the language exists, nothing is installed and every text
// stays as written in the code. Returns whether the program's own file was found.
bool installTranslations(const QString& name, const QStringList& folders);

}  // namespace ui
