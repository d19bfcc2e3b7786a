// From a spreadsheet's list to a mailing: ten thousand rows with a few bad ones brought in
// through the import window, three clients found and ticked among them in the composition
// window, and exactly those three receive the message from a real SMTP peer on loopback.

#include "EmailClientsFixture.h"
#include "ModalHelper.h"
#include "ShownRows.h"

#include "forms/ImportClients.h"
#include "forms/RecipientBar.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

constexpr int kListRows = 10000;

const testsupport::Client kChosen[] = {{"Ingrid Quist", "ingrid.quist@example.org"},
                                       {"Olaf Yarrow", "olaf@yarrow.example"},
                                       {"Petra Vance", "petra.vance@example.net"}};

// What the list holds besides the chosen three and the good rows: row number, the line, and
// what the window says of it.
const struct {
    int row;
    const char* line;
    const char* outcome;
    const char* reason;
} kBadRows[] = {
    {100, ",nameless@example.com", "refused", "no name: the name columns of this row are empty"},
    {200, "Bad Address,bad-address", "refused", "the email address is not valid: it has no @"},
    {300, "\"Two\r\nLines\",two@example.com", "refused", "the full name holds a line break"},
    {400, "Client Again,CLIENT00010@EXAMPLE.COM", "already present", "the same address as line 11"},
};

// A spreadsheet's export: a header, then kListRows rows, the chosen three and the bad rows
// among them at their places.
QByteArray spreadsheetList() {
    QByteArray list = "Name,Email\r\n";
    for (int row = 2; row <= kListRows + 1; ++row) {
        QByteArray line = QStringLiteral("Client %1,client%1@example.com")
                              .arg(row - 1, 5, 10, QLatin1Char('0'))
                              .toUtf8();
        for (const auto& bad : kBadRows)
            if (bad.row == row) line = bad.line;
        for (int i = 0; i < 3; ++i)
            if (row == 2500 * (i + 1))
                line = (kChosen[i].fullName + "," + kChosen[i].email).toUtf8();
        list += line + "\r\n";
    }
    return list;
}

QList<QStringList> notTakenRows() {
    QList<QStringList> rows;
    int breaksAbove = 0;  // a quoted line break puts every later row one line further down
    for (const auto& bad : kBadRows) {
        const QByteArray line = bad.line;
        const int comma = line.lastIndexOf(',');
        rows.append({QString::number(bad.row + breaksAbove),
                     QString::fromUtf8(line.left(comma)).remove('"'),
                     QString::fromUtf8(line.mid(comma + 1)), bad.outcome, bad.reason});
        breaksAbove += int(line.count("\r\n"));
    }
    return rows;
}

class ImportFindAndSend : public EmailClientsFixture {};

TEST_F(ImportFindAndSend, TenThousandRowsInThreeFoundAndTickedOnlyThoseThreeMailed) {
    startPeer();
    makeDatabase({});
    const QString listPath = dir.filePath("export.csv");
    {
        QFile list(listPath);
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(spreadsheetList());
    }

    ui::FileDialogs::queueAnswer({listPath});
    const bool opened = driveModal<TfrmImportClients>(
        [this] { ShowImportClients(con, nullptr); },
        [](TfrmImportClients& window) {
            // The counts in the locale's digits ("9,996" in English, "9.996" in German).
            EXPECT_EQ(window.lblCounts->text(),
                      QString("New: %L1    Already present: %L2    Refused: %L3")
                          .arg(9996)
                          .arg(1)
                          .arg(3));
            EXPECT_EQ(shownRows(window.grdNotTaken), notTakenRows());
            QTest::mouseClick(window.btnImport, Qt::LeftButton);
            QTest::mouseClick(window.btnClose, Qt::LeftButton);
        });
    ASSERT_TRUE(opened);
    EXPECT_EQ(boxTexts(), QStringList{QString("%L1 clients imported").arg(9996)});

    showWindow();
    RecipientBar& bar = *window->RecipientBar1;
    EXPECT_EQ(bar.lblTicked->text(), tickedText(9996, 9996));
    QTest::mouseClick(bar.btnUntickAll, Qt::LeftButton);
    for (const auto& client : kChosen) {
        bar.edtFind->selectAll();
        QTest::keyClicks(bar.edtFind, client.fullName.section(' ', 1).toUpper());
        ASSERT_EQ(window->lst1->model()->rowCount(), 1) << client.fullName.toStdString();
        QTest::mouseClick(bar.btnTickShown, Qt::LeftButton);
    }
    bar.edtFind->clear();
    EXPECT_EQ(window->lst1->model()->rowCount(), 9996);
    EXPECT_EQ(bar.lblTicked->text(), tickedText(3, 9996));

    window->Memo1->setPlainText("Hello [FULLNAME]");
    send();

    QStringList got = delivered();
    got.sort();
    EXPECT_EQ(got, (QStringList{kChosen[0].email, kChosen[1].email, kChosen[2].email}));
}

}  // namespace
