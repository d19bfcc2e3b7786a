// The client count, the Delete button, closing the window and opening it from the menu.

#include "ClientWindowFixture.h"

#include "platform/db/Connection.h"

#include <QHeaderView>
#include <QTimer>

namespace {

const QList<Client> kTwoClients = {{"Ann", "ann@example.com"}, {"Bob", "bob@example.com"}};

using ClientCountTest = ClientWindowTest;

TEST_F(ClientCountTest, CountsAfterOpenSaveAndDeleteOnly) {
    openWindow();
    EXPECT_EQ(statusText(), "0 Clients");

    press(Qt::Key_F2);
    EXPECT_EQ(statusText(), "0 Clients");  // a row merely started
    press(Qt::Key_Escape);
    EXPECT_EQ(statusText(), "0 Clients");  // and abandoned

    typeNewRow({"Ann", "ann@example.com"});
    press(Qt::Key_F5);
    EXPECT_EQ(statusText(), "1 Clients");  // no singular

    typeNewRow({"Bob", "bob@example.com"});
    EXPECT_EQ(statusText(), "1 Clients");
    press(Qt::Key_F5);
    EXPECT_EQ(statusText(), "2 Clients");

    answer(ui::Answer::Yes);
    press(Qt::Key_F8);
    EXPECT_EQ(statusText(), "1 Clients");
}

TEST_F(ClientCountTest, CountOfStoredClientsOnOpen) {
    openWindow({{"Ann", "ann@example.com"}});
    EXPECT_EQ(statusText(), "1 Clients");
    EXPECT_EQ(gridRows(), (QList<Client>{{"Ann", "ann@example.com"}}));
}

// A long count is shown whole: the panel grows past its 50 pixels instead of cutting it.
// The window works on the connection it was made with; the main window's stays closed here.
TEST_F(ClientCountTest, ListsTheClientsOfTheConnectionItWasMadeWith) {
    file.addClients({{"Ann", "ann@example.com"}});
    db::Connection other;
    other.setConnectionString(file.connectionText());
    other.open();
    window = std::make_unique<TfrmClientAdd>(other, QVector<QIcon>());
    window->show();
    EXPECT_TRUE(ui::MessageBoxes::shown().isEmpty());
    EXPECT_EQ(gridRows(), (QList<Client>{{"Ann", "ann@example.com"}}));
    window.reset();  // before the connection it works on
}

TEST_F(ClientCountTest, LongCountIsNotCutOff) {
    file.populate(12345);
    openWindow();
    QCoreApplication::processEvents();  // lays the status bar out again for the new text
    EXPECT_EQ(statusText(), "12345 Clients");
    EXPECT_GE(window->StatusPanel->width(),
              window->StatusPanel->fontMetrics().horizontalAdvance(statusText()));
}

// A query that cannot open (no connection) is an uncaught error; the window still opens,
// empty, with "0 Clients", and Delete then fails the same way.
TEST_F(ClientCountTest, FailedOpenLeavesEmptyWindow) {
    showWindow();
    const QList<ui::ShownBox> shown = ui::MessageBoxes::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, ui::BoxKind::Error);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->qrClients.isOpen());
    EXPECT_EQ(statusText(), "0 Clients");
    EXPECT_EQ(window->DBGrid1->model()->rowCount(), 0);
    press(Qt::Key_Escape);
    press(Qt::Key_Down);
    EXPECT_TRUE(window->isVisible());
}

struct DeleteAnswer {
    const char* label;
    ui::Answer answer;
    bool deletes;
};

void PrintTo(const DeleteAnswer& c, std::ostream* os) { *os << c.label; }

class DeleteButtonTest : public ClientWindowTest,
                         public ::testing::WithParamInterface<DeleteAnswer> {};

const DeleteAnswer kDeleteAnswers[] = {
    {"Yes", ui::Answer::Yes, true},
    {"No", ui::Answer::No, false},
    {"Cancel", ui::Answer::Cancel, false},
};

// Only Yes deletes the current client, without a further message.
TEST_P(DeleteButtonTest, DeletesOnlyOnYes) {
    const DeleteAnswer& c = GetParam();
    openWindow(kTwoClients);
    clickCell(1, kNameColumn);
    forgetBoxes();
    answer(c.answer);
    window->btnDel->trigger();
    EXPECT_EQ(shownBoxes(), QList<Box>{question(kDeleteQuestion)});
    const QList<Client> expected = c.deletes ? QList<Client>{kTwoClients[0]} : kTwoClients;
    EXPECT_EQ(gridRows(), expected);
    EXPECT_EQ(file.clientsFromMdbJson(), expected);
    EXPECT_EQ(statusText(), c.deletes ? "1 Clients" : "2 Clients");
}

INSTANTIATE_TEST_SUITE_P(Answers, DeleteButtonTest, ::testing::ValuesIn(kDeleteAnswers));

using DeleteTest = ClientWindowTest;

TEST_F(DeleteTest, EmptyTableAsksNothing) {
    openWindow();
    forgetBoxes();
    window->btnDel->trigger();
    press(Qt::Key_F8);
    EXPECT_TRUE(shownBoxes().isEmpty());
}

// A new row not yet saved is only abandoned: nothing leaves the table, the count stays.
TEST_F(DeleteTest, NewRowIsOnlyAbandoned) {
    openWindow(kTwoClients);
    typeNewRow({"Cy", "cy@example.com"});
    forgetBoxes();
    answer(ui::Answer::Yes);
    window->btnDel->trigger();
    EXPECT_EQ(shownBoxes(), QList<Box>{question(kDeleteQuestion)});
    EXPECT_EQ(state(), db::QueryState::Browsing);
    EXPECT_EQ(gridRows(), kTwoClients);
    EXPECT_EQ(statusText(), "2 Clients");
    EXPECT_EQ(file.clientsFromMdbJson(), kTwoClients);
}

// A deletion the database refuses (another user changed the row) shows the warning, and
// the row's pending change is abandoned.
TEST_F(DeleteTest, RefusedDeletionWarnsAndAbandonsChange) {
    openWindow(kTwoClients);
    file.renameClient("Bob", "Robert");
    clickCell(1, kEmailColumn);
    type("bob@example.org");
    ASSERT_EQ(state(), db::QueryState::Editing);
    forgetBoxes();
    answer(ui::Answer::Yes);
    window->btnDel->trigger();
    const QList<Box> boxes = shownBoxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], question(kDeleteQuestion));
    EXPECT_EQ(boxes[1].kind, ui::BoxKind::Warning);
    EXPECT_TRUE(boxes[1].text.startsWith("An exception has occured: "))
        << boxes[1].text.toStdString();
    EXPECT_GT(boxes[1].text.size(), QString("An exception has occured: ").size());
    EXPECT_EQ(state(), db::QueryState::Browsing);
    EXPECT_EQ(gridRows(), kTwoClients);  // the snapshot as read, the typed change gone
    EXPECT_EQ(statusText(), "2 Clients");
    EXPECT_EQ(file.clientsFromMdbJson(),
              (QList<Client>{kTwoClients[0], {"Robert", "bob@example.com"}}));
}

struct CloseCase {
    const char* label;
    Client typed;
    ui::Answer answer;
    QList<Box> boxes;
    bool saved;
    bool staysOpen;
    int cursorColumn;  // where the cursor stands when the window stays open; -1 when unchanged
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.label; }

class ClosePromptTest : public ClientWindowTest, public ::testing::WithParamInterface<CloseCase> {};

const CloseCase kCloseCases[] = {
    {"Yes with a valid row saves it",
     {"Cy", "cy@example.com"},
     ui::Answer::Yes,
     {question(kCloseQuestion)},
     true,
     false,
     -1},
    {"Yes with an invalid row shows why and stays at the name",
     {"", "cy@example.com"},
     ui::Answer::Yes,
     {question(kCloseQuestion), information(kNameMissing)},
     false,
     true,
     kNameColumn},
    {"Yes with an invalid address shows why and stays at the address",
     {"Cy", "cy@example"},
     ui::Answer::Yes,
     {question(kCloseQuestion), information(kEmailInvalid)},
     false,
     true,
     kEmailColumn},
    {"No drops the row",
     {"Cy", "cy@example.com"},
     ui::Answer::No,
     {question(kCloseQuestion)},
     false,
     false,
     -1},
    {"Cancel keeps the window open with the row",
     {"Cy", "cy@example.com"},
     ui::Answer::Cancel,
     {question(kCloseQuestion)},
     false,
     true,
     -1},
};

// Only Yes with a valid row stores it; Cancel, and Yes with a row the checks refuse, keep
// the window open with the typed row, so that nothing typed is lost; No drops it and closes.
TEST_P(ClosePromptTest, ClosingWithPendingRow) {
    const CloseCase& c = GetParam();
    openWindow(kTwoClients);
    typeNewRow(c.typed);
    forgetBoxes();
    answer(c.answer);
    window->ToolButton4->trigger();
    EXPECT_EQ(shownBoxes(), c.boxes);
    EXPECT_EQ(window->isVisible(), c.staysOpen);
    EXPECT_EQ(window->qrClients.isOpen(), c.staysOpen);
    EXPECT_EQ(file.clientsFromMdbJson(),
              c.saved ? kTwoClients + QList<Client>{c.typed} : kTwoClients);
    if (!c.staysOpen) return;
    EXPECT_EQ(state(), db::QueryState::Inserting);
    EXPECT_EQ(gridRows().value(2), c.typed);
    if (c.cursorColumn >= 0) {
        EXPECT_EQ(cursorColumn(), c.cursorColumn);
    }

    // Closing again and answering No drops the row and closes.
    forgetBoxes();
    answer(ui::Answer::No);
    window->close();
    EXPECT_EQ(shownBoxes(), QList<Box>{question(kCloseQuestion)});
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(file.clientsFromMdbJson(), kTwoClients);
}

INSTANTIATE_TEST_SUITE_P(Answers, ClosePromptTest, ::testing::ValuesIn(kCloseCases));

using CloseTest = ClientWindowTest;

// Nothing pending: closing asks nothing; the title bar's close runs the same prompt.
TEST_F(CloseTest, AsksOnlyWithPendingRow) {
    openWindow(kTwoClients);
    forgetBoxes();
    window->close();
    EXPECT_TRUE(shownBoxes().isEmpty());
    EXPECT_FALSE(window->isVisible());

    // A cell opened and left without a change leaves nothing pending either.
    showWindow();
    clickCell(0, kNameColumn);
    QTest::mouseDClick(
        window->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
        window->DBGrid1->visualRect(window->DBGrid1->model()->index(0, kNameColumn)).center());
    ASSERT_TRUE(editorOpen());
    press(Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor closes through a queued call
    EXPECT_FALSE(editorOpen());
    EXPECT_EQ(state(), db::QueryState::Browsing);
    forgetBoxes();
    window->close();
    EXPECT_TRUE(shownBoxes().isEmpty());

    showWindow();
    clickCell(0, kNameColumn);
    type("Anna");
    forgetBoxes();
    answer(ui::Answer::Yes);
    window->close();
    EXPECT_EQ(shownBoxes(), QList<Box>{question(kCloseQuestion)});
    EXPECT_EQ(file.clientsFromMdbJson(),
              (QList<Client>{{"Anna", "ann@example.com"}, kTwoClients[1]}));
}

// The menu item opens the window modally through ShowClientAdd, which forgets it once closed.
TEST_F(CloseTest, MenuOpensModalWindow) {
    openWindow(kTwoClients);
    window->close();
    window.reset();
    bool seen = false;
    QString status;
    int tries = 0;
    std::function<void()> closeWhenShown = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (frmClientAdd && modal == frmClientAdd) {
            seen = true;
            status = frmClientAdd->StatusPanel->text();
            frmClientAdd->ToolButton4->trigger();
        } else if (++tries < 500) {
            QTimer::singleShot(10, closeWhenShown);
        } else if (modal) {
            modal->close();
        }
    };
    QTimer::singleShot(0, closeWhenShown);
    frmMain->ListClients1->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(status, "2 Clients");
    EXPECT_EQ(frmClientAdd, nullptr);
}

// The window as built: caption, size, tool bar pictures and captions, grid columns.
TEST_F(CloseTest, WindowLayout) {
    openWindow();
    EXPECT_EQ(window->windowTitle(), "Clients");
    EXPECT_EQ(window->size(), QSize(515, 328));
    const QList<std::pair<QAction*, QString>> buttons = {{window->btnNew, "New Client (F2)"},
                                                         {window->btnSave, "Save Clients (F5)"},
                                                         {window->btnDel, "Delete Client (F8)"},
                                                         {window->ToolButton4, "Close"}};
    for (const auto& [action, caption] : buttons) {
        EXPECT_EQ(action->text(), caption);
        EXPECT_FALSE(action->icon().isNull()) << caption.toStdString();
    }
    QAbstractItemModel* model = window->DBGrid1->model();
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Full Name");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Email");
    EXPECT_EQ(window->DBGrid1->columnWidth(0), 200);
    // The address column fills the rest of the grid, never less than its 200 pixels.
    EXPECT_GE(window->DBGrid1->columnWidth(1), 200);
    EXPECT_TRUE(window->DBGrid1->horizontalHeader()->font().bold());
}

}  // namespace
