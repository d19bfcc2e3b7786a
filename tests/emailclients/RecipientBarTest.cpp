// The recipient list's find box and tick commands: over a hundred thousand clients on real
// widgets driven by keys and clicks, and through the composition window to the SMTP peer.

#include "EmailClientsFixture.h"
#include "WindowChecks.h"

#include "forms/RecipientBar.h"
#include "mail/RecipientFilterModel.h"
#include "mail/RecipientListModel.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kManyClients = 100000;

QVector<mail::RecipientRow> manyClients() {
    QVector<mail::RecipientRow> rows;
    rows.reserve(kManyClients);
    for (int i = 1; i <= kManyClients; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        rows.append({"client" + number + "@example.com", "Client " + number, i, true});
    }
    // Names that differ only by an accent, and an address in capitals.
    rows[10] = {"zoe@example.com", QString::fromUtf8("Zoë Åberg"), 11, true};
    rows[20] = {"zoe.plain@example.com", "Zoe Aberg", 21, true};
    rows[30] = {"MAJOR@EXAMPLE.COM", "Major Tom", 31, true};
    return rows;
}

// A recipient list with its bar, shown on the offscreen platform.
class RecipientBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        recipients.setRows(manyClients());
        list = new QTableView(&page);
        bar = new RecipientBar(&recipients, list, &page);
        bar->setGeometry(0, 0, 700, bar->sizeHint().height());
        list->setGeometry(0, 40, 700, 400);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 5000));
    }
    // Types `text` into the find box key by key, accented letters too.
    void find(const QString& text) {
        bar->edtFind->clear();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, bar->edtFind, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    QStringList shownAddresses() const {
        QStringList addresses;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            addresses.append(
                list->model()->index(row, mail::RecipientListModel::EmailColumn).data().toString());
        return addresses;
    }
    QList<qint32> tickedIds() const {
        QList<qint32> ids;
        for (int row = 0; row < recipients.RowCount(); ++row)
            if (recipients.IsTicked(row)) ids.append(recipients.KeyOf(row));
        return ids;
    }
    // Selects rows first..last as the operator does: a click on the first row's name, then
    // Shift+Down.
    void selectRows(int first, int last) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          cellPoint(first, mail::RecipientListModel::NameColumn));
        for (int row = first; row < last; ++row)
            QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    }
    QPoint cellPoint(int row, int column, int fromRight = 0) const {
        const QRect cell = list->visualRect(list->model()->index(row, column));
        return fromRight > 0 ? QPoint(cell.right() - fromRight, cell.center().y()) : cell.center();
    }

    mail::RecipientListModel recipients;  // outlives the page, whose views read it
    QWidget page;
    QTableView* list = nullptr;
    RecipientBar* bar = nullptr;
};

TEST_F(RecipientBarTest, FindShowsNameOrAddressMatchesInAnyCaseButAccentsAsTyped) {
    EXPECT_EQ(list->model()->rowCount(), kManyClients);
    struct {
        const char* typed;
        QStringList shown;
    } const cases[] = {
        {"client 00012",
         {"client000120@example.com", "client000121@example.com", "client000122@example.com",
          "client000123@example.com", "client000124@example.com", "client000125@example.com",
          "client000126@example.com", "client000127@example.com", "client000128@example.com",
          "client000129@example.com"}},
        {"CLIENT099999@", {"client099999@example.com"}},
        {"major@example", {"MAJOR@EXAMPLE.COM"}},
        {"zoë", {"zoe@example.com"}},
        {"ZOE A", {"zoe.plain@example.com"}},
        {"åberg", {"zoe@example.com"}},
        {"nobody", {}},
    };
    for (const auto& c : cases) {
        find(QString::fromUtf8(c.typed));
        EXPECT_EQ(shownAddresses(), c.shown) << c.typed;
    }
    bar->edtFind->clear();
    EXPECT_EQ(list->model()->rowCount(), kManyClients);
}

TEST_F(RecipientBarTest, TickCommandsChangeTheListTheRunReads) {
    EXPECT_EQ(bar->lblTicked->text(), tickedText(100000, 100000));
    QTest::mouseClick(bar->btnUntickAll, Qt::LeftButton);
    EXPECT_EQ(bar->lblTicked->text(), tickedText(0, 100000));
    EXPECT_TRUE(tickedIds().isEmpty());

    find("client 00012");
    QTest::mouseClick(bar->btnTickShown, Qt::LeftButton);
    EXPECT_EQ(bar->lblTicked->text(), tickedText(10, 100000));
    EXPECT_EQ(tickedIds(), (QList<qint32>{120, 121, 122, 123, 124, 125, 126, 127, 128, 129}));

    find("client 000127");
    QTest::mouseClick(bar->btnUntickShown, Qt::LeftButton);
    EXPECT_EQ(bar->lblTicked->text(), tickedText(9, 100000));
    EXPECT_FALSE(tickedIds().contains(127));

    // Invert and Tick all work on the whole list, whatever the find shows.
    QTest::mouseClick(bar->btnInvert, Qt::LeftButton);
    EXPECT_EQ(bar->lblTicked->text(), tickedText(99991, 100000));
    EXPECT_TRUE(tickedIds().contains(127));
    EXPECT_FALSE(tickedIds().contains(120));
    QTest::mouseClick(bar->btnTickAll, Qt::LeftButton);
    EXPECT_EQ(tickedIds().size(), kManyClients);

    // Ticks made through the find survive a new find.
    find("client 00000");
    QTest::mouseClick(bar->btnUntickShown, Qt::LeftButton);
    bar->edtFind->clear();
    EXPECT_EQ(bar->lblTicked->text(), tickedText(99991, 100000));  // client000001..000009 unticked
}

TEST_F(RecipientBarTest, ClickAnywhereInTheTickColumnOrSpaceOnSelectedRowsToggles) {
    find("client 00000");  // client000001..client000009
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cellPoint(0, mail::RecipientListModel::EmailColumn, 20));  // far from the box
    EXPECT_FALSE(recipients.IsTicked(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cellPoint(0, mail::RecipientListModel::EmailColumn, 20));
    EXPECT_TRUE(recipients.IsTicked(0));
    EXPECT_EQ(bar->lblTicked->text(), tickedText(100000, 100000));

    // A click on the name selects without toggling; Shift+Down extends, Space toggles all.
    selectRows(2, 4);
    EXPECT_TRUE(recipients.IsTicked(2));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(bar->lblTicked->text(), tickedText(99997, 100000));
    EXPECT_EQ(tickedIds().mid(0, 6), (QList<qint32>{1, 2, 6, 7, 8, 9}));

    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(bar->lblTicked->text(), tickedText(100000, 100000));

    // With some of the selected rows unticked, Space ticks them all; then unticks them all.
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, Qt::NoModifier,
        cellPoint(3, mail::RecipientListModel::EmailColumn, 20));  // unticks client000004
    EXPECT_EQ(bar->lblTicked->text(), tickedText(99999, 100000));
    selectRows(2, 4);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(bar->lblTicked->text(), tickedText(100000, 100000));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(bar->lblTicked->text(), tickedText(99997, 100000));
}

}  // namespace

// The whole road: find three clients among many, tick only them, send, and exactly those
// three get the message.
class RecipientFindAndSend : public EmailClientsFixture {};

TEST_F(RecipientFindAndSend, OnlyTheClientsTickedThroughTheFindGetTheMessage) {
    startPeer();
    QList<testsupport::Client> clients;
    for (int i = 0; i < 30; ++i)
        clients.append(
            {QStringLiteral("Person %1").arg(i), QStringLiteral("person%1@example.com").arg(i)});
    clients += QList<testsupport::Client>{{"Ann Lee", "ann.lee@example.com"},
                                          {"Joanna Ek", "jo@example.com"},
                                          {"Bo Danner", "bo@example.org"}};
    openWindow(clients);
    RecipientBar& bar = *window->RecipientBar1;
    QTest::mouseClick(bar.btnUntickAll, Qt::LeftButton);
    QTest::keyClicks(bar.edtFind, "ANN");
    EXPECT_EQ(window->lst1->model()->rowCount(), 3);
    QTest::mouseClick(bar.btnTickShown, Qt::LeftButton);
    bar.edtFind->clear();
    EXPECT_EQ(bar.lblTicked->text(), tickedText(3, 33));

    window->Memo1->setPlainText("Hello [FULLNAME]");
    send();

    QStringList got = delivered();
    got.sort();
    EXPECT_EQ(got, (QStringList{"ann.lee@example.com", "bo@example.org", "jo@example.com"}));
}

namespace {

// The bar above its list, laid out as the composition window's Recipients tab has them, over
// a few clients.
class RecipientBarDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        recipients.setRows({{"ann.lee@example.com", "Ann Lee", 1, true},
                            {"bo@example.org", "Bo Danner", 2, true},
                            {"jo@example.com", "Joanna Ek", 3, true},
                            {"nils@example.com", "Nils Berg", 4, true},
                            {"zoe@example.com", "Zoe Aberg", 5, true}});
        auto* layout = new QVBoxLayout(&page);
        list = new QTableView(&page);
        list->setObjectName("lst1");
        bar = new RecipientBar(&recipients, list, &page);
        list->setColumnWidth(mail::RecipientListModel::EmailColumn, 300);
        list->setColumnWidth(mail::RecipientListModel::NameColumn, 300);
        list->setColumnHidden(mail::RecipientListModel::KeyColumn, true);
        layout->addWidget(bar);
        layout->addWidget(list, 1);
        page.resize(page.minimumSizeHint());
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page, 5000));
    }

    mail::RecipientListModel recipients;
    QWidget page;
    QTableView* list = nullptr;
    RecipientBar* bar = nullptr;
};

TEST_F(RecipientBarDesktop, TheFindBoxTakesTheSpareWidthAndShowsItsWholePlaceholder) {
    EXPECT_EQ(testsupport::cutOffTexts(page).join(u'\n').toStdString(), "");
    const int findWidth = bar->edtFind->width();
    const int buttonWidth = bar->btnInvert->width();
    page.resize(page.width() + 300, page.height());
    QApplication::processEvents();
    EXPECT_EQ(bar->edtFind->width(), findWidth + 300);
    EXPECT_EQ(bar->btnInvert->width(), buttonWidth);
    // A larger font later on: the box grows with it, never cutting its placeholder.
    QFont large = bar->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    bar->setFont(large);
    page.resize(page.minimumSizeHint());
    QApplication::processEvents();
    EXPECT_EQ(testsupport::cutOffTexts(page).join(u'\n').toStdString(), "");
}

// Tab through the bar in reading order, the focus seen on each control, and out of the list.
TEST_F(RecipientBarDesktop, TabGoesInReadingOrderAndTheFocusIsAlwaysSeen) {
    const testsupport::TabWalk walk = testsupport::walkTabs(page, *bar->edtFind, 6);
    EXPECT_EQ(walk.path.join(u' ').toStdString(),
              "chkTickedOnly btnTickShown btnUntickShown btnTickAll btnUntickAll btnInvert");
    EXPECT_EQ(walk.unseen, QStringList());
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(0, 0));
    EXPECT_NE(testsupport::focusPath(page, {QKeySequence(Qt::Key_Tab)}), QStringList{"lst1"})
        << "Tab leaves the list instead of going from cell to cell";
}

// Each key as the person presses it, from wherever the focus is, and what the list then shows.
TEST_F(RecipientBarDesktop, EveryCommandHasItsKeyAndTip) {
    list->setFocus();
    const struct {
        QKeySequence key;
        const char* typed;  // then typed into what has the focus
        QString ticked;
        int shown;
    } steps[] = {
        {QKeySequence(Qt::ALT | Qt::Key_L), "", tickedText(0, 5), 5},
        {QKeySequence::Find, "ann", tickedText(0, 5), 3},  // Ann Lee, Bo Danner, Joanna Ek
        {QKeySequence(Qt::ALT | Qt::Key_T), "", tickedText(3, 5), 3},
        {QKeySequence(Qt::ALT | Qt::Key_A), "", tickedText(5, 5), 3},
        {QKeySequence(Qt::ALT | Qt::Key_U), "", tickedText(2, 5), 3},
        {QKeySequence(Qt::ALT | Qt::Key_V), "", tickedText(3, 5), 3},
        {QKeySequence(Qt::ALT | Qt::Key_K), "", tickedText(3, 5), 3},  // Show ticked only
        {QKeySequence(Qt::ALT | Qt::Key_V), "", tickedText(2, 5), 0},
        {QKeySequence(Qt::ALT | Qt::Key_K), "", tickedText(2, 5), 3},
        {QKeySequence::Find, "bo", tickedText(2, 5), 1},  // the text found before replaced
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key.toString().toStdString());
        testsupport::pressKey(page, step.key);
        QTest::keyClicks(QApplication::focusWidget(), step.typed);
        EXPECT_EQ(bar->lblTicked->text(), step.ticked);
        EXPECT_EQ(list->model()->rowCount(), step.shown);
    }
    for (const QAbstractButton* button : std::initializer_list<const QAbstractButton*>{
             bar->chkTickedOnly, bar->btnTickShown, bar->btnUntickShown, bar->btnTickAll,
             bar->btnUntickAll, bar->btnInvert}) {
        EXPECT_TRUE(button->text().contains(u'&')) << button->objectName().toStdString();
        EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
    }
    EXPECT_EQ(bar->edtFind->accessibleName(), "Find");
    EXPECT_FALSE(bar->edtFind->accessibleDescription().isEmpty());
    EXPECT_TRUE(bar->edtFind->toolTip().contains("Ctrl+F"));
}

TEST_F(RecipientBarDesktop, DarkPaletteKeepsEveryTextReadable) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(testsupport::darkPalette());
    EXPECT_EQ(testsupport::poorContrast(page).join(u'\n').toStdString(), "");
    const QString shot = qEnvironmentVariable("TESSALY_TEST_SHOT");
    QApplication::processEvents();
    if (!shot.isEmpty()) page.grab().save(shot + "-bar-dark.png");
    QApplication::setPalette(before);
}

// Run only inside runThisProgram(): the bar in the desktop the parent chose shows everything
// whole at the smallest size its layout allows, in the language the parent named.
TEST(RecipientBarShown, DISABLED_WholeInThisEnvironment) {
    testsupport::startAsTheDesktopAsks();
    mail::RecipientListModel recipients;
    recipients.setRows({{"ann.lee@example.com", "Ann Lee", 1, true}});
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* list = new QTableView(&page);
    auto* bar = new RecipientBar(&recipients, list, &page);
    list->setColumnWidth(mail::RecipientListModel::EmailColumn, 300);
    list->setColumnHidden(mail::RecipientListModel::NameColumn, true);
    list->setColumnHidden(mail::RecipientListModel::KeyColumn, true);
    layout->addWidget(bar);
    layout->addWidget(list, 1);
    page.resize(page.minimumSizeHint());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 5000));
    EXPECT_EQ(bar->edtFind->placeholderText(), qEnvironmentVariable("TESSALY_TEST_FIND"));
    EXPECT_EQ(testsupport::cutOffTexts(page).join(u'\n').toStdString(), "");
    const QString shot = qEnvironmentVariable("TESSALY_TEST_SHOT");
    if (!shot.isEmpty()) page.grab().save(shot + "-bar.png");
}

TEST(RecipientBarShown, NothingIsCutOffAtEveryScaleFontAndLanguage) {
    testsupport::expectShownWholeEverywhere("RecipientBarShown.DISABLED_WholeInThisEnvironment",
                                            {"TESSALY_TEST_FIND=Find name or address"},
                                            {"TESSALY_TEST_FIND=Name oder Adresse suchen"});
}

}  // namespace
