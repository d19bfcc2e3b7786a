// The grid's keys: the window's F2, F5 and F8, and the grid's own editing keys.

#include "ClientWindowFixture.h"

#include <QKeySequence>

namespace {

const QList<Client> kTwoClients = {{"Ann", "ann@example.com"}, {"Bob", "bob@example.com"}};

struct NewRowKey {
    const char* label;
    Qt::KeyboardModifiers modifiers;
    bool opensCell;  // the grid's own answer to F2 opens the cell, except with Ctrl
};

void PrintTo(const NewRowKey& c, std::ostream* os) { *os << c.label; }

class NewRowKeyTest : public ClientWindowTest, public ::testing::WithParamInterface<NewRowKey> {};

const NewRowKey kNewRowKeys[] = {
    {"F2", Qt::NoModifier, true},
    {"Shift+F2", Qt::ShiftModifier, true},
    {"Ctrl+F2", Qt::ControlModifier, false},
    {"Alt+F2", Qt::AltModifier, true},
};

// F2 with any modifiers starts a new row at the end with the cursor on its full name,
// from the grid and from an open cell editor alike; the count stays.
TEST_P(NewRowKeyTest, StartsNewRowAtEnd) {
    const NewRowKey& c = GetParam();
    openWindow(kTwoClients);
    for (const bool fromEditor : {false, true}) {
        SCOPED_TRACE(fromEditor ? "from the cell editor" : "from the grid");
        if (fromEditor) {
            press(Qt::Key_Escape);       // drop the new row of the first round
            clickCell(0, kEmailColumn);  // a double click is a press, a release and a second press
            QTest::mouseDClick(
                window->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                window->DBGrid1->visualRect(window->DBGrid1->model()->index(0, 1)).center());
            ASSERT_TRUE(editorOpen());
        }
        forgetBoxes();
        press(Qt::Key_F2, c.modifiers);
        EXPECT_EQ(state(), db::QueryState::Inserting);
        EXPECT_EQ(gridRows(), (kTwoClients + QList<Client>{{"", ""}}));
        EXPECT_EQ(cursorRow(), 2);
        EXPECT_EQ(cursorColumn(), kNameColumn);
        EXPECT_EQ(editorOpen(), c.opensCell);
        EXPECT_EQ(statusText(), "2 Clients");
        EXPECT_TRUE(shownBoxes().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Modifiers, NewRowKeyTest, ::testing::ValuesIn(kNewRowKeys));

using GridKeysTest = ClientWindowTest;

// F5 saves (with Shift or Ctrl too), F8 asks the delete question, from the grid or its editor.
TEST_F(GridKeysTest, F5SavesAndF8Deletes) {
    openWindow(kTwoClients);
    clickCell(0, kNameColumn);
    type("Anna");
    ASSERT_TRUE(editorOpen());
    forgetBoxes();
    press(Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(shownBoxes(), QList<Box>{information(kSaved)});
    EXPECT_EQ(file.clientsFromMdbJson(),
              (QList<Client>{{"Anna", "ann@example.com"}, kTwoClients[1]}));

    forgetBoxes();
    answer(ui::Answer::Yes);
    press(Qt::Key_F8, Qt::ControlModifier);
    EXPECT_EQ(shownBoxes(), QList<Box>{question(kDeleteQuestion)});
    EXPECT_EQ(file.clientsFromMdbJson(), QList<Client>{kTwoClients[1]});
    EXPECT_EQ(statusText(), "1 Clients");
}

// Insert starts a new row above the current one; Escape takes it away again and abandons
// typed changes of an existing row, with or without its editor open.
TEST_F(GridKeysTest, InsertAndEscape) {
    openWindow(kTwoClients);
    clickCell(1, kEmailColumn);
    press(Qt::Key_Insert);
    EXPECT_EQ(state(), db::QueryState::Inserting);
    EXPECT_EQ(gridRows(), (QList<Client>{kTwoClients[0], {"", ""}, kTwoClients[1]}));
    EXPECT_EQ(cursorRow(), 1);

    type("Cy");
    ASSERT_TRUE(editorOpen());
    press(Qt::Key_Escape);
    EXPECT_FALSE(editorOpen());
    EXPECT_EQ(state(), db::QueryState::Browsing);
    EXPECT_EQ(gridRows(), kTwoClients);

    clickCell(0, kNameColumn);
    type("Changed");
    press(Qt::Key_Escape);
    EXPECT_EQ(gridRows(), kTwoClients);
    EXPECT_EQ(state(), db::QueryState::Browsing);
    press(Qt::Key_Escape);  // nothing pending: nothing happens, the window stays
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(file.clientsFromMdbJson(), kTwoClients);
    EXPECT_TRUE(shownBoxes().isEmpty());
}

// Down on the last row starts a new row at the end, but not a second one while that row is
// untouched; Down on an empty grid starts the first row. Up leaves an untouched row behind.
TEST_F(GridKeysTest, DownOnLastRowStartsNewRow) {
    openWindow(kTwoClients);
    press(Qt::Key_Down);
    EXPECT_EQ(cursorRow(), 1);
    EXPECT_EQ(state(), db::QueryState::Browsing);
    press(Qt::Key_Down);
    EXPECT_EQ(state(), db::QueryState::Inserting);
    EXPECT_EQ(cursorRow(), 2);
    press(Qt::Key_Down);
    EXPECT_EQ(gridRows(), (kTwoClients + QList<Client>{{"", ""}}));
    press(Qt::Key_Up);
    EXPECT_EQ(gridRows(), kTwoClients);
    EXPECT_EQ(cursorRow(), 1);
    EXPECT_EQ(state(), db::QueryState::Browsing);

    // A typed new row at the end is saved by Down, which then starts the next one.
    press(Qt::Key_Down);
    type("Cy");
    press(Qt::Key_Tab);
    type("cy@example.com");
    forgetBoxes();
    press(Qt::Key_Down);
    EXPECT_TRUE(shownBoxes().isEmpty());
    EXPECT_EQ(state(), db::QueryState::Inserting);
    EXPECT_EQ(cursorRow(), 3);
    EXPECT_EQ(file.clientsFromMdbJson(), (kTwoClients + QList<Client>{{"Cy", "cy@example.com"}}));
}

TEST_F(GridKeysTest, DownOnEmptyGridStartsFirstRow) {
    openWindow();
    press(Qt::Key_Down);
    EXPECT_EQ(state(), db::QueryState::Inserting);
    EXPECT_EQ(gridRows(), (QList<Client>{{"", ""}}));
    EXPECT_EQ(cursorRow(), 0);
}

// Ctrl+Delete asks the grid's own OK/Cancel question; OK deletes the row, Cancel keeps it.
TEST_F(GridKeysTest, CtrlDeleteAsksOkCancel) {
    openWindow(kTwoClients);
    clickCell(1, kNameColumn);
    forgetBoxes();
    answer(ui::Answer::Cancel);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(shownBoxes(), QList<Box>{okCancel(kGridDeleteQuestion)});
    EXPECT_EQ(gridRows(), kTwoClients);

    answer(ui::Answer::Ok);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(gridRows(), QList<Client>{kTwoClients[0]});
    EXPECT_EQ(statusText(), "1 Clients");
    EXPECT_EQ(file.clientsFromMdbJson(), QList<Client>{kTwoClients[0]});

    // A plain Delete in a cell only edits its text; nothing is asked.
    forgetBoxes();
    press(Qt::Key_Delete);
    EXPECT_TRUE(shownBoxes().isEmpty());
    EXPECT_EQ(file.clientsFromMdbJson(), QList<Client>{kTwoClients[0]});
}

struct MoveCase {
    const char* label;
    bool byMouse;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.label; }

class MoveOffRowTest : public ClientWindowTest, public ::testing::WithParamInterface<MoveCase> {
protected:
    void moveToFirstRow() {
        if (GetParam().byMouse)
            clickCell(0, kNameColumn);
        else
            press(Qt::Key_Up);
    }
};

// Leaving a changed row saves it through the checks without the Save message; a refused
// row keeps the cursor and stays pending until corrected.
TEST_P(MoveOffRowTest, LeavingChangedRowSavesIt) {
    openWindow(kTwoClients);
    clickCell(1, kEmailColumn);
    type("bob at example.com");
    forgetBoxes();
    moveToFirstRow();
    EXPECT_EQ(shownBoxes(), QList<Box>{information(kEmailInvalid)});
    EXPECT_EQ(cursorRow(), 1);
    EXPECT_EQ(cursorColumn(), kEmailColumn);
    EXPECT_EQ(state(), db::QueryState::Editing);
    EXPECT_EQ(file.clientsFromMdbJson(), kTwoClients);

    type("bob@example.org");
    forgetBoxes();
    moveToFirstRow();
    EXPECT_TRUE(shownBoxes().isEmpty());
    EXPECT_EQ(cursorRow(), 0);
    EXPECT_EQ(state(), db::QueryState::Browsing);
    EXPECT_EQ(statusText(), "2 Clients");
    EXPECT_EQ(file.clientsFromMdbJson(),
              (QList<Client>{kTwoClients[0], {"Bob", "bob@example.org"}}));
}

INSTANTIATE_TEST_SUITE_P(Ways, MoveOffRowTest,
                         ::testing::Values(MoveCase{"Up arrow", false},
                                           MoveCase{"mouse click", true}));

// A save the grid starts itself and the database refuses (the row was changed by another
// user since the window read it) is shown as an uncaught error; the row stays pending.
TEST_F(GridKeysTest, GridSaveRefusedByDatabaseIsUncaughtError) {
    openWindow(kTwoClients);
    file.renameClient("Bob", "Robert");
    clickCell(1, kEmailColumn);
    type("bob@example.org");
    forgetBoxes();
    press(Qt::Key_Up);
    const QList<ui::ShownBox> shown = ui::MessageBoxes::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, ui::BoxKind::Error);
    EXPECT_EQ(shown[0].title, "Tessaly v 1.0");
    EXPECT_EQ(cursorRow(), 1);
    EXPECT_EQ(state(), db::QueryState::Editing);
    EXPECT_EQ(file.clientsFromMdbJson(),
              (QList<Client>{kTwoClients[0], {"Robert", "bob@example.com"}}));
}

}  // namespace

namespace {

// Starting another row first saves the changed row; when its checks refuse it, the row
// stays pending and no new row starts, whichever key asked for it.
TEST_F(GridKeysTest, NewRowWaitsForRefusedRow) {
    openWindow(kTwoClients);
    typeNewRow({"Cy", "not an address"});
    const QList<Client> pending = kTwoClients + QList<Client>{{"Cy", "not an address"}};
    for (const Qt::Key key : {Qt::Key_F2, Qt::Key_Insert, Qt::Key_Down}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        forgetBoxes();
        press(key);
        EXPECT_EQ(shownBoxes(), QList<Box>{information(kEmailInvalid)});
        EXPECT_EQ(state(), db::QueryState::Inserting);
        EXPECT_EQ(gridRows(), pending);
        EXPECT_EQ(cursorRow(), 2);
        EXPECT_EQ(cursorColumn(), kEmailColumn);
    }
    EXPECT_EQ(statusText(), "2 Clients");
    EXPECT_EQ(file.clientsFromMdbJson(), kTwoClients);
}

}  // namespace
