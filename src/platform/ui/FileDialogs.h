#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

// One file dialog as it was asked for, for tests to inspect.
struct AskedFileDialog {
    QString title;
    QString filter;
    QString startPath;
    bool multiple = false;
    bool save = false;     // a file to write, which need not exist yet
    bool folder = false;   // an existing folder
    bool anyName = false;  // a file to read, or a name typed that need not exist
};

// The one place that shows file dialogs: the desktop's own file chooser when the desktop
// offers one (xdg-desktop-portal's, on the session bus), Qt's dialog otherwise (the platform
// theme's or Qt's own). Scripted in tests like MessageBoxes:
// each call takes the next queued answer (a list of paths, empty meaning Cancel); with
// nothing queued the dialog counts as cancelled.
class FileDialogs {
public:
    // One file; empty when cancelled. `filter` is a name filter such as "*.mdb".
    static QString openFile(QWidget* parent, const QString& title, const QString& filter,
                            const QString& startPath = {});
    // One file, or a name typed in the dialog that names no file (yet); empty when cancelled.
    static QString openFileOrName(QWidget* parent, const QString& title, const QString& filter,
                                  const QString& startPath = {});
    // Several files; empty when cancelled.
    static QStringList openFiles(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& startPath = {});
    // A file to write; empty when cancelled. The dialog asks before an existing file is
    // replaced.
    static QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                            const QString& startPath = {});

    // An existing folder; empty when cancelled.
    static QString existingFolder(QWidget* parent, const QString& title,
                                  const QString& startPath = {});

    // Test hooks.
    static void setScripted(bool scripted);
    static bool scripted();
    static void queueAnswer(const QStringList& paths);
    static int asked();                        // how many dialogs were shown since the last reset
    static QList<AskedFileDialog> requests();  // the dialogs since the last reset, in order
    static void reset();                       // forgets queued answers and the dialogs asked for
};

}  // namespace ui
