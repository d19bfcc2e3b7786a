#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

// The one place that shows file-open dialogs; scripted in tests like MessageBoxes:
// each call takes the next queued answer (a list of paths, empty meaning Cancel).
class FileDialogs {
public:
    // One file; empty when cancelled. `filter` is a name filter such as "*.mdb".
    static QString openFile(QWidget* parent, const QString& title, const QString& filter,
                            const QString& startPath = {});
    // Several files; empty when cancelled.
    static QStringList openFiles(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& startPath = {});

    // Test hooks.
    static void setScripted(bool scripted);
    static void queueAnswer(const QStringList& paths);
    static int asked();  // how many dialogs were shown since the last reset
    static void reset();
};

}  // namespace ui
