#pragma once

#include "MainWindowOverFile.h"
#include "ModalHelper.h"
#include "PythonCsv.h"
#include "ShownRows.h"

#include "forms/ImportClients.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QTableView>
#include <QTest>

#include <functional>
#include <stdexcept>

using testsupport::Client;
using testsupport::fileBytes;

// Picks `text` in a combo box with the arrow keys, one item at a time, as a keyboard user
// does; each step is a change of choice that the window answers.
inline void choose(QComboBox* combo, const QString& text) {
    const int target = combo->findText(text);
    ASSERT_GE(target, 0) << text.toStdString() << " is not offered";
    for (int step = 0; step < combo->count() && combo->currentIndex() != target; ++step)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(combo->currentText(), text);
}

// The main window over a fresh database file, with a folder for the lists and reports the
// operator picks in file dialogs.
class ClientListWindows : public MainWindowOverFile {
protected:
    void SetUp() override {
        MainWindowOverFile::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + path.toStdString());
        return path;
    }

    // Clients > Import... with `list` chosen in the file dialog (none when empty), and
    // `steps` on the import window while it is open. Answers whether the window opened.
    bool importThroughWindow(const QString& list,
                             const std::function<void(TfrmImportClients&)>& steps) {
        ui::FileDialogs::queueAnswer(list.isEmpty() ? QStringList() : QStringList{list});
        return driveModal<TfrmImportClients>([this] { mainWindow().ImportClients1->trigger(); },
                                             steps);
    }

    QTemporaryDir dir;
};
