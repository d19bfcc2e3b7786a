// Clients > Export... as the operator uses it: the file chosen in the save dialog, then read
// back with Python's csv module and compared with the table as mdb-json reads it.

#include "ClientListWindows.h"

#include <QDir>
#include <QFileInfo>

namespace {

// How a spreadsheet must show a stored text: one that it would run as a formula is written
// with the apostrophe that makes it text.
QString asSpreadsheetText(const QString& stored) {
    static const QString kFormulaStarts = "=+-@";
    return !stored.isEmpty() && kFormulaStarts.contains(stored[0]) ? "'" + stored : stored;
}

using ExportWindow = ClientListWindows;

TEST_F(ExportWindow, WritesTheTableForSpreadsheetsWithFormulasAsText) {
    connectTo({{"=1+2", "formula@example.com"},
               {"+49 30 1234", "plus@example.com"},
               {"-minus", "@at@example.com"},
               {"Berg, \"Ann\"", "ann@example.com"},
               {QString::fromUtf8("Zoë Åberg"), "zoe@example.com"},
               {"Line\nBreak", "line@example.com"}});
    const QString path = dir.filePath("clients.csv");
    ui::FileDialogs::queueAnswer({path});
    mainWindow().ExportClients1->trigger();

    EXPECT_EQ(shownBoxes(), QList<Box>{information("Clients exported to " + path)});
    ASSERT_EQ(ui::FileDialogs::requests().size(), 1);
    EXPECT_TRUE(ui::FileDialogs::requests()[0].save);

    QList<QStringList> expected = {{"ID", "FullName", "Email"}};
    const QList<Client> stored = file.clientsFromMdbJson();
    for (int i = 0; i < stored.size(); ++i)
        expected.append({QString::number(i + 1), asSpreadsheetText(stored[i].fullName),
                         asSpreadsheetText(stored[i].email)});
    EXPECT_EQ(readCsvWithPython(path), expected);

    const QByteArray bytes = fileBytes(path);
    EXPECT_TRUE(
        bytes.startsWith("\xEF\xBB\xBF"
                         "ID,FullName,Email\r\n"));
    EXPECT_NE(bytes.indexOf("\r\n4,\"Berg, \"\"Ann\"\"\",ann@example.com\r\n"), -1);
    EXPECT_NE(bytes.indexOf("\r\n6,\"Line\nBreak\",line@example.com\r\n"), -1);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

// No file chosen: nothing written, nothing said. A file that cannot be written: a warning,
// and no file.
TEST_F(ExportWindow, CancelledOrUnwritableChoiceLeavesNoFile) {
    connectTo({{"Ann", "ann@example.com"}});
    const struct {
        const char* name;
        QString chosen;
        QList<ui::BoxKind> boxes;
    } cases[] = {
        {"cancelled", QString(), {}},
        {"missing folder", dir.filePath("missing/clients.csv"), {ui::BoxKind::Warning}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::MessageBoxes::clearShown();
        ui::FileDialogs::queueAnswer(c.chosen.isEmpty() ? QStringList() : QStringList{c.chosen});
        mainWindow().ExportClients1->trigger();
        QList<ui::BoxKind> kinds;
        for (const ui::ShownBox& box : ui::MessageBoxes::shown()) {
            kinds.append(box.kind);
            EXPECT_TRUE(box.text.startsWith("An exception has occured: "))
                << box.text.toStdString();
        }
        EXPECT_EQ(kinds, c.boxes);
        EXPECT_FALSE(!c.chosen.isEmpty() && QFileInfo::exists(c.chosen));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

}  // namespace
