// Clients > Import... as the operator uses it: the list chosen in the file dialog, the
// window's guesses and preview, its choices changed by keys, Import and the saved report.
// The table is read back through the engine and with mdb-json, the report with Python's
// csv module.

#include "ClientListWindows.h"

#include "forms/ImportClients.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableView>
#include <QTimer>

namespace {

const QString kChooseColumns = "Choose the columns that hold the name and the email address";
const QString kNameMissing = "no name: the name columns of this row are empty";
const QString kNoDomain =
    "the email address is not valid: the part after the @ has no full "
    "stop after its first character";
const QString kInTable = "the address is already in the client list";

// As a Western spreadsheet saves "CSV (semicolon)": Windows-1252, CR LF, quoted fields, one
// with a line break. One client of the list is in the table already, one is in the list
// twice, and the last row's name is what a spreadsheet would run as a formula.
const QByteArray kWesternList =
    "Name;E-mail;Phone\r\n"
    "J\xFCrgen M\xFCller;juergen@example.de;0301\r\n"
    ";nobody@example.de;0302\r\n"
    "Nils Berg;nils@example;0303\r\n"
    "\"Zo\xEB\r\nLine\";zoe@example.fr;0304\r\n"
    "Tom Taken;TAKEN@example.com;0305\r\n"
    "Fran\xE7ois Dupont;francois@example.fr;0306\r\n"
    "Jo M\xFCller;JUERGEN@example.de;0307\r\n"
    "\"=HYPERLINK(\"\"http://x.test\"\")\";not an address;0308\r\n";

const Client kInTableAlready = {"Existing Person", "taken@example.com"};

const QList<QStringList> kNotTaken = {
    {"3", "", "nobody@example.de", "refused", kNameMissing},
    {"4", "Nils Berg", "nils@example", "refused", kNoDomain},
    {"5", QString::fromUtf8("Zoë\r\nLine"), "zoe@example.fr", "refused",
     "the full name holds a line break"},
    {"7", "Tom Taken", "TAKEN@example.com", "already present", kInTable},
    {"9", QString::fromUtf8("Jo Müller"), "JUERGEN@example.de", "already present",
     "the same address as line 2"},
    {"10", "=HYPERLINK(\"http://x.test\")", "not an address", "refused",
     "the email address is not valid: it has no @"},
};

QList<QStringList> westernPreview() {
    QList<QStringList> rows = kNotTaken;
    rows.insert(0, {"2", QString::fromUtf8("Jürgen Müller"), "juergen@example.de", "new", ""});
    rows.insert(5, {"8", QString::fromUtf8("François Dupont"), "francois@example.fr", "new", ""});
    return rows;
}

QStringList items(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts.append(combo->itemText(i));
    return texts;
}

// What the window shows of its reading: encoding, delimiter and the four column choices.
QStringList choices(const TfrmImportClients& window) {
    QStringList shown;
    for (const QComboBox* combo : {window.cbEncoding, window.cbDelimiter, window.cbFullName,
                                   window.cbFirstName, window.cbLastName, window.cbEmail})
        shown.append(combo->currentText());
    return shown;
}

class ImportWindow : public ClientListWindows {};

TEST_F(ImportWindow, ShowsItsReadingAndTheFateOfEveryRowBeforeWritingAndImportsTheNewOnes) {
    connectTo({kInTableAlready});
    const QString list = writeFile("clients.csv", kWesternList);
    const QByteArray before = fileBytes(file.path());
    const QString report = dir.filePath("not-taken.csv");

    const bool opened = importThroughWindow(list, [&](TfrmImportClients& window) {
        EXPECT_EQ(choices(window),
                  (QStringList{"Windows-1252", "Semicolon", "Name", "(none)", "(none)", "E-mail"}));
        EXPECT_EQ(items(window.cbEmail), (QStringList{"(none)", "Name", "E-mail", "Phone"}));
        EXPECT_EQ(window.lblCounts->text(), "New: 2    Already present: 2    Refused: 4");
        EXPECT_EQ(shownRows(window.grdPreview), westernPreview());
        EXPECT_EQ(shownRows(window.grdNotTaken), kNotTaken);
        EXPECT_TRUE(window.btnImport->isEnabled());
        EXPECT_EQ(fileBytes(file.path()), before) << "nothing is written before Import";

        // Read with commas, the list is one column that nothing is guessed from.
        choose(window.cbDelimiter, "Comma");
        EXPECT_EQ(items(window.cbFullName), (QStringList{"(none)", "Name;E-mail;Phone"}));
        EXPECT_EQ(window.lblCounts->text(), kChooseColumns);
        EXPECT_EQ(window.grdPreview->model()->rowCount(), 0);
        EXPECT_FALSE(window.btnImport->isEnabled());
        choose(window.cbDelimiter, "Semicolon");
        EXPECT_EQ(shownRows(window.grdPreview), westernPreview());

        // Read as UTF-8, the accented letters are not what was meant.
        choose(window.cbEncoding, "UTF-8");
        EXPECT_EQ(choices(window)[1], "Semicolon");
        EXPECT_EQ(shownRows(window.grdPreview)[0][1], QString::fromUtf8("J\uFFFDrgen M\uFFFDller"));
        choose(window.cbEncoding, "Windows-1252");
        EXPECT_EQ(shownRows(window.grdPreview), westernPreview());

        // Without an address column there is nothing to import.
        choose(window.cbEmail, "(none)");
        EXPECT_EQ(window.lblCounts->text(), kChooseColumns);
        EXPECT_FALSE(window.btnImport->isEnabled());
        choose(window.cbEmail, "E-mail");
        EXPECT_EQ(window.lblCounts->text(), "New: 2    Already present: 2    Refused: 4");
        EXPECT_EQ(fileBytes(file.path()), before);

        QTest::mouseClick(window.btnImport, Qt::LeftButton);
        EXPECT_EQ(shownBoxes(), QList<Box>{information("2 clients imported")});
        EXPECT_FALSE(window.btnImport->isEnabled()) << "a list is imported once";

        ui::FileDialogs::queueAnswer({report});
        QTest::mouseClick(window.btnSaveReport, Qt::LeftButton);
        QTest::mouseClick(window.btnClose, Qt::LeftButton);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(frmImportClients, nullptr);

    const QList<Client> expected = {kInTableAlready,
                                    {QString::fromUtf8("Jürgen Müller"), "juergen@example.de"},
                                    {QString::fromUtf8("François Dupont"), "francois@example.fr"}};
    EXPECT_EQ(file.clientsFromEngine(), expected);
    EXPECT_EQ(file.clientsFromMdbJson(), expected);

    // In the report, the formula-like name is text for a spreadsheet.
    QList<QStringList> reportRows = kNotTaken;
    reportRows.prepend({"Line", "Full Name", "Email", "Outcome", "Reason"});
    reportRows.last()[1].prepend('\'');
    EXPECT_EQ(readCsvWithPython(report), reportRows);
    EXPECT_TRUE(fileBytes(report).startsWith("\xEF\xBB\xBF")) << "a spreadsheet reads it as UTF-8";

    // The same list again: its new clients are in the table now.
    EXPECT_TRUE(importThroughWindow(list, [](TfrmImportClients& window) {
        EXPECT_EQ(window.lblCounts->text(), "New: 0    Already present: 4    Refused: 4");
        EXPECT_FALSE(window.btnImport->isEnabled());
    }));
}

// An import the database refuses part-way: the window says why, the file is untouched, and
// Import stays offered.
TEST_F(ImportWindow, AnImportTheDatabaseRefusesPartWayWritesNothing) {
    file.addClients({kInTableAlready});
    file.leaveAutoNumbers(2);  // the third new client is refused, after two are placed
    connectTo();
    const QByteArray before = fileBytes(file.path());
    const QString list = writeFile(
        "three.csv", "Name,Email\nBo,bo@example.com\nCy,cy@example.com\nDi,di@example.com\n");
    EXPECT_TRUE(importThroughWindow(list, [&](TfrmImportClients& window) {
        EXPECT_EQ(window.lblCounts->text(), "New: 3    Already present: 0    Refused: 0");
        QTest::mouseClick(window.btnImport, Qt::LeftButton);
        const QList<ui::ShownBox> boxes = ui::MessageBoxes::shown();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].kind, ui::BoxKind::Warning);
        EXPECT_TRUE(boxes[0].text.startsWith("An exception has occured: "));
        EXPECT_NE(boxes[0].text.indexOf("no AutoNumber values left"), -1)
            << boxes[0].text.toStdString();
        EXPECT_TRUE(window.btnImport->isEnabled());
        EXPECT_EQ(fileBytes(file.path()), before);
    }));
    EXPECT_EQ(fileBytes(file.path()), before);
    EXPECT_EQ(file.clientsFromMdbJson(), QList<Client>{kInTableAlready});
}

QByteArray utf16(const QString& text, QStringConverter::Encoding encoding) {
    return QStringEncoder(encoding, QStringConverter::Flag::WriteBom).encode(text);
}

// Each kind of file a spreadsheet writes: what the window detects, and the client it reads.
TEST_F(ImportWindow, DetectsTheEncodingAndDelimiterOfEachKindOfList) {
    connectTo();
    const QString zoe = QString::fromUtf8("Zoë Åberg");
    const struct {
        const char* name;
        QByteArray bytes;
        QString encoding;
        QString delimiter;
    } lists[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBFName,Email\r\n" + zoe.toUtf8() + ",zoe@example.com\r\n",
         "UTF-8", "Comma"},
        {"UTF-8 without BOM", "Name;Email\n" + zoe.toUtf8() + ";zoe@example.com\n", "UTF-8",
         "Semicolon"},
        {"UTF-16LE",
         utf16("Name\tEmail\r\n" + zoe + "\tzoe@example.com\r\n", QStringConverter::Utf16LE),
         "UTF-16LE", "Tab"},
        {"UTF-16BE",
         utf16("Name,Email\r\n" + zoe + ",zoe@example.com\r\n", QStringConverter::Utf16BE),
         "UTF-16BE", "Comma"},
        {"Windows-1252",
         "Name\tEmail\r\nZo\xEB \xC5"
         "berg\tzoe@example.com\r\n",
         "Windows-1252", "Tab"},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        EXPECT_TRUE(
            importThroughWindow(writeFile("list.csv", list.bytes), [&](TfrmImportClients& window) {
                EXPECT_EQ(choices(window).mid(0, 2), (QStringList{list.encoding, list.delimiter}));
                EXPECT_EQ(shownRows(window.grdPreview),
                          (QList<QStringList>{{"2", zoe, "zoe@example.com", "new", ""}}));
            }));
    }
    EXPECT_TRUE(file.clientsFromMdbJson().isEmpty());
}

// Columns nothing is guessed from are mapped by hand: first and last name joined, and a
// full-name column winning over them.
TEST_F(ImportWindow, ColumnsChosenByHandDecideWhatIsImported) {
    connectTo();
    const QString list = writeFile("contacts.csv",
                                   "\xEF\xBB\xBFGiven,Family,Contact,Mail address\r\n"
                                   "Ann,Berg,Ann B.,ann@example.com\r\n"
                                   "Bo,Ek,Bo E.,bo@example.com\r\n");
    const bool opened = importThroughWindow(list, [&](TfrmImportClients& window) {
        EXPECT_EQ(choices(window),
                  (QStringList{"UTF-8", "Comma", "(none)", "(none)", "(none)", "Mail address"}));
        const struct {
            QComboBox* combo;
            const char* column;
            QString counts;
            QStringList names;
        } steps[] = {
            {window.cbEmail, "Mail address", kChooseColumns, {}},
            {window.cbFirstName,
             "Given",
             "New: 2    Already present: 0    Refused: 0",
             {"Ann", "Bo"}},
            {window.cbLastName,
             "Family",
             "New: 2    Already present: 0    Refused: 0",
             {"Ann Berg", "Bo Ek"}},
            {window.cbFullName,
             "Contact",
             "New: 2    Already present: 0    Refused: 0",
             {"Ann B.", "Bo E."}},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.column);
            choose(step.combo, step.column);
            EXPECT_EQ(window.lblCounts->text(), step.counts);
            QStringList names;
            for (const QStringList& row : shownRows(window.grdPreview)) names.append(row[1]);
            EXPECT_EQ(names, step.names);
            EXPECT_EQ(window.btnImport->isEnabled(), !step.names.isEmpty());
        }
        QTest::mouseClick(window.btnImport, Qt::LeftButton);
        QTest::mouseClick(window.btnClose, Qt::LeftButton);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(file.clientsFromMdbJson(),
              (QList<Client>{{"Ann B.", "ann@example.com"}, {"Bo E.", "bo@example.com"}}));
}

// However the window is left without Import, or when no list is read, the database file
// is not touched.
TEST_F(ImportWindow, LeavingWithoutImportOrWithoutAListWritesNothing) {
    connectTo({kInTableAlready});
    const QString list = writeFile("clients.csv", kWesternList);
    const QByteArray before = fileBytes(file.path());
    const struct {
        const char* way;
        std::function<void(TfrmImportClients&)> leave;
    } ways[] = {
        {"Close", [](TfrmImportClients& w) { QTest::mouseClick(w.btnClose, Qt::LeftButton); }},
        {"Escape", [](TfrmImportClients& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"the window's close button", [](TfrmImportClients& w) { w.close(); }},
        {"Enter on a choice",
         [](TfrmImportClients& w) {
             w.cbDelimiter->setFocus();
             QTest::keyClick(w.cbDelimiter, Qt::Key_Return);
         }},
        {"Save report... only",
         [this](TfrmImportClients& w) {
             ui::FileDialogs::queueAnswer({dir.filePath("report.csv")});
             QTest::mouseClick(w.btnSaveReport, Qt::LeftButton);
             QTest::mouseClick(w.btnClose, Qt::LeftButton);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        bool closed = false;
        EXPECT_TRUE(importThroughWindow(list, [&](TfrmImportClients& window) {
            way.leave(window);
            closed = !window.isVisible();
        }));
        EXPECT_TRUE(closed);
        EXPECT_EQ(fileBytes(file.path()), before);
    }
    EXPECT_TRUE(shownBoxes().isEmpty());

    // No list chosen: no window. A list that cannot be read: the reason, and no window.
    EXPECT_FALSE(importThroughWindow(QString(), [](TfrmImportClients&) {}));
    EXPECT_TRUE(shownBoxes().isEmpty());
    const QString gone = dir.filePath("gone.csv");
    EXPECT_FALSE(importThroughWindow(gone, [](TfrmImportClients&) {}));
    const QList<ui::ShownBox> boxes = ui::MessageBoxes::shown();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].kind, ui::BoxKind::Error);
    EXPECT_EQ(boxes[0].text, gone + ": No such file or directory.");
    EXPECT_EQ(fileBytes(file.path()), before);
    EXPECT_EQ(file.clientsFromMdbJson(), QList<Client>{kInTableAlready});
}

// A long name is cut short in the grid, so that Outcome and Reason stay in view, and shown
// whole in its tool tip.
TEST_F(ImportWindow, LongValuesAreCutShortWithTheWholeTextInATip) {
    connectTo();
    const QString longName = QString(300, u'n');
    const QString list = writeFile("long.csv", "Name,Email\n" + longName.toUtf8() +
                                                   ",long@example.com\nAnn,ann@example.com\n");
    EXPECT_TRUE(importThroughWindow(list, [&](TfrmImportClients& window) {
        const QModelIndex name = window.grdPreview->model()->index(0, 1);
        const QString shown = name.data(Qt::DisplayRole).toString();
        EXPECT_LT(shown.size(), 50);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        EXPECT_EQ(name.data(Qt::ToolTipRole).toString(), longName);
        EXPECT_EQ(window.grdNotTaken->model()->index(0, 1).data(Qt::ToolTipRole).toString(),
                  longName);
        // Every column stays inside the window, the reason whole.
        const int reason = window.grdPreview->horizontalHeader()->sectionViewportPosition(4);
        EXPECT_LT(reason, window.grdPreview->viewport()->width());
        const QString reasonText =
            "the full name has 300 characters, more than the 255 the client list holds";
        EXPECT_EQ(window.grdPreview->model()->index(0, 4).data().toString(), reasonText);
        EXPECT_EQ(window.grdPreview->model()->index(0, 4).data(Qt::ToolTipRole).toString(),
                  reasonText);
        EXPECT_FALSE(window.grdPreview->model()->index(1, 4).data(Qt::ToolTipRole).isValid());
    }));
}

// A UTF-8 list with one damaged byte is read as UTF-8; the row holding it is listed with
// its mark, and ticking the box takes it as shown.
TEST_F(ImportWindow, RowsWithUnreadableCharactersAreTakenOnlyWhenTheBoxIsTicked) {
    connectTo();
    const QString list = writeFile("damaged.csv",
                                   "Name,Email\n"
                                   "Caf\xC3\xA9 Ann,ann@example.com\n"
                                   "Bad\xE9 Byte,bad@example.com\n"
                                   "M\xC3\xBCller,mueller@example.com\n");
    const bool opened = importThroughWindow(list, [&](TfrmImportClients& window) {
        EXPECT_EQ(window.cbEncoding->currentText(), "UTF-8");
        EXPECT_EQ(window.lblCounts->text(),
                  "New: 2    Already present: 0    Refused: 1    "
                  "Rows with unreadable characters: 1");
        const QList<QStringList> notTaken = shownRows(window.grdNotTaken);
        ASSERT_EQ(notTaken.size(), 1);
        EXPECT_EQ(notTaken[0][1], QString::fromUtf8("Bad\uFFFD Byte"));
        QTest::mouseClick(window.chkTakeDamaged, Qt::LeftButton);
        EXPECT_EQ(window.lblCounts->text(),
                  "New: 3    Already present: 0    Refused: 0    "
                  "Rows with unreadable characters: 1");
        EXPECT_EQ(window.grdNotTaken->model()->rowCount(), 0);
        QTest::mouseClick(window.btnImport, Qt::LeftButton);
        QTest::mouseClick(window.btnClose, Qt::LeftButton);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(file.clientsFromMdbJson(),
              (QList<Client>{{QString::fromUtf8("Café Ann"), "ann@example.com"},
                             {QString::fromUtf8("Bad\uFFFD Byte"), "bad@example.com"},
                             {QString::fromUtf8("Müller"), "mueller@example.com"}}));
}

// A large list is read with its progress in view, and Stop reading ends the reading before
// anything can be written.
TEST_F(ImportWindow, ReadingALargeListShowsProgressAndCanBeStopped) {
    connectTo();
    QByteArray bytes = "Name,Email\n";
    for (int i = 0; i < 200000; ++i)
        bytes +=
            "Client " + QByteArray::number(i) + ",c" + QByteArray::number(i) + "@example.com\n";
    const QString list = writeFile("large.csv", bytes);
    const QByteArray before = fileBytes(file.path());
    const bool opened = importThroughWindow(list, [&](TfrmImportClients& window) {
        int progressSeen = 0;
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            if (!window.btnStopReading->isVisible()) return;
            progressSeen = std::max(progressSeen, window.prgReading->value());
            if (progressSeen > 0) QTest::mouseClick(window.btnStopReading, Qt::LeftButton);
        });
        stopper.start(1);
        QTRY_VERIFY_WITH_TIMEOUT(window.lblCounts->text().startsWith("Reading stopped"), 30000);
        stopper.stop();
        EXPECT_GT(progressSeen, 0);
        EXPECT_FALSE(window.btnImport->isEnabled());
        EXPECT_FALSE(window.btnStopReading->isVisible());

        // Any change of choice reads the list again, to its end.
        choose(window.cbDelimiter, "Semicolon");
        EXPECT_EQ(window.lblCounts->text(), kChooseColumns);
        choose(window.cbDelimiter, "Comma");
        EXPECT_TRUE(window.btnStopReading->isVisible());
        EXPECT_FALSE(window.btnImport->isEnabled()) << "nothing is imported before the end";
        QTRY_COMPARE_WITH_TIMEOUT(window.lblCounts->text(),
                                  QString("New: 200000    Already present: 0    Refused: 0"),
                                  60000);
        EXPECT_TRUE(window.btnImport->isEnabled());
        QTest::mouseClick(window.btnClose, Qt::LeftButton);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(fileBytes(file.path()), before);
}

}  // namespace
