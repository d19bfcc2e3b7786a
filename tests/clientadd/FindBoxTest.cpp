// The client window's find box as the operator uses it: Ctrl+F, typing, Enter.

#include "ClientWindowFixture.h"

#include <QLineEdit>

namespace {

// Every address holds "a" or "an" only where the steps below expect it.
const QList<Client> kClients = {
    {"Ann Lee", "ann@lee.test"},            // 0
    {"Bob Stone", "bob@stone.test"},        // 1
    {"Carla Mendes", "carla@MENDES.TEST"},  // 2
    {"Dan Annett", "dan@home.test"},        // 3
    {"Eve Holm", "eve.ANN@holm.test"},      // 4: the address alone holds "ann"
    {"Frank Ott", "frank@ott.test"},        // 5
};

class FindBoxTest : public ClientWindowTest {
protected:
    // Ctrl+F from wherever the focus is, then the text key by key into the focused widget.
    void findByKeys(const QString& text) {
        press(Qt::Key_F, Qt::ControlModifier);
        for (const QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
};

TEST_F(FindBoxTest, TypingGoesToTheMatchFromTheCurrentClientAndEnterToTheNextOne) {
    openWindow(kClients);
    clickCell(1, kEmailColumn);
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), window->edtFind);

    // After each key, the client the grid's cursor is on; the search starts at the
    // current client and goes round the end.
    const struct {
        QString typed;
        int row;
    } typing[] = {{"a", 2}, {"n", 3}, {"n", 3}};
    for (const auto& step : typing) {
        QTest::keyClicks(window->edtFind, step.typed);
        EXPECT_EQ(cursorRow(), step.row) << window->edtFind->text().toStdString();
    }
    for (const int row : {4, 0, 3}) {
        QTest::keyClick(window->edtFind, Qt::Key_Return);
        EXPECT_EQ(cursorRow(), row);
        EXPECT_EQ(window->edtFind->text(), "ann");
    }
    EXPECT_EQ(statusText(), "6 Clients");
    EXPECT_EQ(state(), db::QueryState::Browsing);
    EXPECT_TRUE(shownBoxes().isEmpty());
}

TEST_F(FindBoxTest, CtrlFSelectsThePreviousTextAndAnyCaseMatches) {
    openWindow(kClients);
    findByKeys("bob");
    EXPECT_EQ(cursorRow(), 1);
    // A second Ctrl+F selects what was typed, so the next text replaces it.
    clickCell(5, kNameColumn);
    findByKeys("mendes.TEST");
    EXPECT_EQ(window->edtFind->text(), "mendes.TEST");
    EXPECT_EQ(cursorRow(), 2);
    findByKeys("ANN LEE");
    EXPECT_EQ(cursorRow(), 0);
    EXPECT_TRUE(shownBoxes().isEmpty());
}

// Without a match the cursor stays where it was, no box is shown, and the text stays for
// the operator to correct.
TEST_F(FindBoxTest, NoMatchLeavesTheCursorAndTheText) {
    openWindow(kClients);
    clickCell(3, kEmailColumn);
    findByKeys("stone");
    ASSERT_EQ(cursorRow(), 1);
    findByKeys("nobody");
    EXPECT_EQ(cursorRow(), 1);
    QTest::keyClick(window->edtFind, Qt::Key_Return);
    EXPECT_EQ(cursorRow(), 1);
    EXPECT_EQ(window->edtFind->text(), "nobody");
    EXPECT_EQ(QApplication::focusWidget(), window->edtFind);
    EXPECT_TRUE(shownBoxes().isEmpty());
    // Emptying the box moves nowhere either.
    window->edtFind->selectAll();
    QTest::keyClick(window->edtFind, Qt::Key_Backspace);
    EXPECT_EQ(cursorRow(), 1);
    EXPECT_EQ(file.clientsFromMdbJson(), kClients);
}

// In a list longer than the window, the client found is brought into view, wherever it is.
TEST_F(FindBoxTest, TheClientFoundIsBroughtIntoView) {
    file.populate(2000);  // Client 000001 <client000001@example.com> ... Client 002000
    openWindow();
    DbGrid* grid = window->DBGrid1;
    const auto inView = [grid](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, kNameColumn));
        return grid->viewport()->rect().contains(cell);
    };
    ASSERT_FALSE(inView(1499));
    for (const auto& [typed, row] :
         {std::pair{"CLIENT001500@", 1499}, {"client 000003", 2}, {"client 001999", 1998}}) {
        findByKeys(typed);
        EXPECT_EQ(cursorRow(), row) << typed;
        EXPECT_TRUE(inView(row)) << typed;
    }
}

// Finding from a typed new client that the checks refuse: the check's own message, and the
// typed client stays where it is, to be completed.
TEST_F(FindBoxTest, AFindFromARefusedNewClientKeepsIt) {
    openWindow(kClients);
    press(Qt::Key_F2);
    type("Gus");
    findByKeys("b");
    EXPECT_EQ(shownBoxes(), QList<Box>{information(kEmailMissing)});
    EXPECT_EQ(state(), db::QueryState::Inserting);
    EXPECT_EQ(cursorRow(), 6);
    EXPECT_EQ(cell(6, kNameColumn), "Gus");
    EXPECT_EQ(file.clientsFromMdbJson(), kClients);
}

}  // namespace
