// The import window as it meets the desktop: its grids grow with the window, it keeps its
// size and column widths, shows every text whole at 100 % and 200 %, with a large font and
// in German, stays readable in a dark palette, and the keyboard reaches every control.
#include "ClientListWindows.h"
#include "WindowChecks.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>

namespace {

// A list whose long name would push the other columns out of sight if it were shown whole.
const QByteArray kList =
    "Name,Email\r\n"
    "Aurelia Montgomery-Featherstonehaugh of Lower Slaughter and Upper Wallop,"
    "aurelia@example.org\r\n"
    "Bo Li,bo@example.org\r\n"
    "Nils Berg,nils@example\r\n";

class ImportDesktop : public ClientListWindows {
protected:
    void SetUp() override {
        ClientListWindows::SetUp();
        connectTo({});
        list_ = writeFile("clients.csv", kList);
    }

    // Clients > Import... over the list, `steps` on the window while it is open.
    void openOver(const std::function<void(TfrmImportClients&)>& steps) {
        ASSERT_TRUE(importThroughWindow(list_, steps));
    }

private:
    QString list_;
};

// Where the last column of `view` ends, against the width of its viewport.
int lastColumnEnd(const QTableView& view) {
    const int last = view.model()->columnCount() - 1;
    return view.columnViewportPosition(last) + view.columnWidth(last);
}

TEST_F(ImportDesktop, ResizingGrowsTheGridsAndTheLastColumnFills) {
    openOver([](TfrmImportClients& window) {
        QTableView* grid = window.grdPreview;
        const QSize before = grid->size();
        const int nameWidth = grid->columnWidth(1);
        window.resize(window.width() + 300, window.height() + 200);
        QApplication::processEvents();
        EXPECT_EQ(grid->width(), before.width() + 300);
        EXPECT_EQ(grid->height(), before.height() + 200);
        EXPECT_EQ(grid->columnWidth(1), nameWidth) << "the reason takes what the window gains";
        EXPECT_EQ(lastColumnEnd(*grid), grid->viewport()->width());
        window.btnClose->click();
    });
}

TEST_F(ImportDesktop, SizeAndColumnWidthsAreKeptForTheNextOpening) {
    openOver([](TfrmImportClients& window) {
        window.resize(990, 710);
        window.grdPreview->setColumnWidth(1, 170);
        window.grdNotTaken->setColumnWidth(2, 230);
        window.btnClose->click();
    });
    openOver([](TfrmImportClients& window) {
        EXPECT_EQ(window.size(), QSize(990, 710));
        EXPECT_EQ(window.grdPreview->columnWidth(1), 170);
        EXPECT_EQ(window.grdNotTaken->columnWidth(2), 230);
        window.btnClose->click();
    });
}

TEST_F(ImportDesktop, TabOrderFollowsReadingOrderAndEveryLabelHasItsKey) {
    openOver([](TfrmImportClients& window) {
        window.cbEncoding->setFocus();
        const QList<QKeySequence> tabs(14, QKeySequence(Qt::Key_Tab));
        EXPECT_EQ(testsupport::focusPath(window, tabs).join(u' ').toStdString(),
                  "cbDelimiter cbFullName cbFirstName cbMiddleName cbLastName cbOrganisation "
                  "cbEmail chkTakeDamaged qt_tabwidget_tabbar grdPreview btnSaveReport "
                  "btnImport btnClose cbEncoding");
        // Each step: the key pressed, and where the focus is after it.
        const struct {
            QKeySequence key;
            QString focus;
        } keys[] = {
            {QKeySequence(Qt::ALT | Qt::Key_E), "cbEncoding"},
            {QKeySequence(Qt::ALT | Qt::Key_D), "cbDelimiter"},
            {QKeySequence(Qt::ALT | Qt::Key_U), "cbFullName"},
            {QKeySequence(Qt::ALT | Qt::Key_F), "cbFirstName"},
            {QKeySequence(Qt::ALT | Qt::Key_M), "cbMiddleName"},
            {QKeySequence(Qt::ALT | Qt::Key_A), "cbLastName"},
            {QKeySequence(Qt::ALT | Qt::Key_O), "cbOrganisation"},
            {QKeySequence(Qt::ALT | Qt::Key_L), "cbEmail"},
        };
        for (const auto& step : keys) {
            SCOPED_TRACE(step.key.toString().toStdString());
            EXPECT_EQ(testsupport::focusPath(window, {step.key}), QStringList{step.focus});
        }
        for (const QPushButton* button :
             {window.btnStopReading, window.btnSaveReport, window.btnImport, window.btnClose}) {
            EXPECT_TRUE(button->text().contains(u'&')) << button->objectName().toStdString();
            EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
        }
        for (const QTableView* grid : {window.grdPreview, window.grdNotTaken}) {
            EXPECT_FALSE(grid->accessibleName().isEmpty());
            EXPECT_FALSE(grid->accessibleDescription().isEmpty());
        }
        window.btnClose->click();
    });
}

TEST_F(ImportDesktop, DarkPaletteKeepsEveryTextReadable) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(testsupport::darkPalette());
    openOver([](TfrmImportClients& window) {
        EXPECT_EQ(testsupport::poorContrast(window).join(u'\n').toStdString(), "");
        window.btnClose->click();
    });
    QApplication::setPalette(before);
}

// Run only inside runThisProgram(): the window opened in the desktop the parent chose shows
// everything whole, in the language the parent named.
TEST_F(ImportDesktop, DISABLED_ShownWholeInThisEnvironment) {
    testsupport::startAsTheDesktopAsks();
    openOver([](TfrmImportClients& window) {
        EXPECT_EQ(window.windowTitle(), qEnvironmentVariable("TESSALY_TEST_TITLE"));
        EXPECT_EQ(window.btnClose->text(), qEnvironmentVariable("TESSALY_TEST_CLOSE"));
        EXPECT_GE(window.width(), 760);
        EXPECT_GE(window.height(), 600);
        EXPECT_EQ(testsupport::cutOffTexts(window).join(u'\n').toStdString(), "");
        window.btnClose->click();
    });
}

// A list whose rows not taken name a line past a thousand and a refused address.
QByteArray listWithLateRepeat() {
    QByteArray list = "Name,Email\r\n";
    for (int n = 2; n <= 1001; ++n)
        list +=
            "Client " + QByteArray::number(n) + ",c" + QByteArray::number(n) + "@example.org\r\n";
    return list + "Again,c1001@example.org\r\nNils Berg,nils@example\r\n";
}

// Outcome and reason of the rows not taken, as the window shows them in each language, and
// as the report keeps them in every language.
const QList<QStringList> kNotTakenEnglish = {
    {"1,002", "Again", "c1001@example.org", "already present", "the same address as line 1,001"},
    {"1,003", "Nils Berg", "nils@example", "refused",
     "the email address is not valid: the part after the @ has no full stop after its first "
     "character"},
};
const QList<QStringList> kNotTakenGerman = {
    {"1.002", "Again", "c1001@example.org", "schon vorhanden", "dieselbe Adresse wie Zeile 1.001"},
    {"1.003", "Nils Berg", "nils@example", "abgelehnt",
     QString::fromUtf8("die E-Mail-Adresse ist ungültig: der Teil nach dem @ hat nach seinem "
                       "ersten Zeichen keinen Punkt")},
};
const QList<QStringList> kNotTakenKept = {
    {"Line", "Full Name", "Email", "Outcome", "Reason"},
    {"1002", "Again", "c1001@example.org", "already present", "the same address as line 1001"},
    {"1003", "Nils Berg", "nils@example", "refused",
     "the email address is not valid: the part after the @ has no full stop after its first "
     "character"},
};

// Run only inside runThisProgram(): the rows not taken in the language of the environment
// (LANG), the saved report as the import keeps it.
TEST_F(ImportDesktop, DISABLED_OutcomeAndReasonInThisLanguage) {
    testsupport::startAsTheDesktopAsks();
    const bool german = qEnvironmentVariable("LANG").startsWith(QLatin1String("de"));
    const QString list = writeFile("late-repeat.csv", listWithLateRepeat());
    const QString report = dir.filePath("report.csv");
    ASSERT_TRUE(importThroughWindow(list, [&](TfrmImportClients& window) {
        EXPECT_EQ(shownRows(window.grdNotTaken), german ? kNotTakenGerman : kNotTakenEnglish);
        ui::FileDialogs::queueAnswer({report});
        QTest::mouseClick(window.btnSaveReport, Qt::LeftButton);
        window.btnClose->click();
    }));
    EXPECT_EQ(readCsvWithPython(report), kNotTakenKept);
}

TEST_F(ImportDesktop, OutcomeAndReasonFollowTheLanguageAndTheReportStaysEnglish) {
    for (const char* language : {"LANG=en_US.UTF-8", "LANG=de_DE.UTF-8"}) {
        QString output;
        EXPECT_EQ(
            testsupport::runThisProgram("ImportDesktop.DISABLED_OutcomeAndReasonInThisLanguage",
                                        {"LC_ALL=", language}, &output),
            0)
            << language << "\n"
            << output.toStdString();
    }
}

TEST_F(ImportDesktop, NothingIsCutOffAtEveryScaleFontAndLanguage) {
    testsupport::expectShownWholeEverywhere(
        "ImportDesktop.DISABLED_ShownWholeInThisEnvironment",
        {"TESSALY_TEST_TITLE=Import Clients", "TESSALY_TEST_CLOSE=&Close"},
        {"TESSALY_TEST_TITLE=Kunden importieren", "TESSALY_TEST_CLOSE=S&chließen"});
}

}  // namespace
