#include "platform/ui/FileDialogs.h"

#include "platform/ui/DesktopFileChooser.h"

#include <QFileDialog>
#include <QQueue>

namespace ui {
namespace {

struct Script {
    bool scripted = false;
    QQueue<QStringList> answers;
    QList<AskedFileDialog> requests;
};

Script& script() {
    static Script s;
    return s;
}

// Qt's dialog: the platform theme's own where a theme plugin offers one (GTK's under the
// GTK platform theme), Qt's widget dialog otherwise.
QStringList askQt(QWidget* parent, const AskedFileDialog& request) {
    if (request.folder) {
        const QString chosen =
            QFileDialog::getExistingDirectory(parent, request.title, request.startPath);
        return chosen.isEmpty() ? QStringList{} : QStringList{chosen};
    }
    if (request.save) {
        const QString chosen =
            QFileDialog::getSaveFileName(parent, request.title, request.startPath, request.filter);
        return chosen.isEmpty() ? QStringList{} : QStringList{chosen};
    }
    if (request.anyName) {
        // Only Qt's own dialog takes a typed name that names no file: the desktop's open
        // dialogs return existing files only.
        QFileDialog dialog(parent, request.title, request.startPath, request.filter);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().mid(0, 1)
                                                  : QStringList{};
    }
    if (request.multiple) {
        return QFileDialog::getOpenFileNames(parent, request.title, request.startPath,
                                             request.filter);
    }
    const QString chosen =
        QFileDialog::getOpenFileName(parent, request.title, request.startPath, request.filter);
    return chosen.isEmpty() ? QStringList{} : QStringList{chosen};
}

// The desktop's file chooser when the desktop offers one, Qt's dialog otherwise.
QStringList ask(QWidget* parent, const AskedFileDialog& request) {
    if (script().scripted) {
        script().requests.append(request);
        return script().answers.isEmpty() ? QStringList{} : script().answers.dequeue();
    }
    if (!request.anyName) {
        if (const std::optional<QStringList> chosen = askDesktopFileChooser(parent, request)) {
            return *chosen;
        }
    }
    return askQt(parent, request);
}

}  // namespace

QString FileDialogs::openFile(QWidget* parent, const QString& title, const QString& filter,
                              const QString& startPath) {
    const QStringList chosen = ask(parent, {title, filter, startPath, false});
    return chosen.isEmpty() ? QString() : chosen.first();
}

QString FileDialogs::openFileOrName(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& startPath) {
    const QStringList chosen =
        ask(parent, {.title = title, .filter = filter, .startPath = startPath, .anyName = true});
    return chosen.isEmpty() ? QString() : chosen.first();
}

QStringList FileDialogs::openFiles(QWidget* parent, const QString& title, const QString& filter,
                                   const QString& startPath) {
    return ask(parent, {title, filter, startPath, true});
}

QString FileDialogs::saveFile(QWidget* parent, const QString& title, const QString& filter,
                              const QString& startPath) {
    const QStringList chosen = ask(parent, {title, filter, startPath, false, true});
    return chosen.isEmpty() ? QString() : chosen.first();
}

QString FileDialogs::existingFolder(QWidget* parent, const QString& title,
                                    const QString& startPath) {
    const QStringList chosen =
        ask(parent, {.title = title, .filter = {}, .startPath = startPath, .folder = true});
    return chosen.isEmpty() ? QString() : chosen.first();
}

void FileDialogs::setScripted(bool scripted) { script().scripted = scripted; }
bool FileDialogs::scripted() { return script().scripted; }
void FileDialogs::queueAnswer(const QStringList& paths) { script().answers.enqueue(paths); }
int FileDialogs::asked() { return static_cast<int>(script().requests.size()); }
QList<AskedFileDialog> FileDialogs::requests() { return script().requests; }

void FileDialogs::reset() {
    script().answers.clear();
    script().requests.clear();
}

}  // namespace ui
