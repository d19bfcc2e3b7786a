// What the client window accepts and refuses as a client, and what happens to a refused row.

#include "ClientWindowFixture.h"

namespace {

struct ValidationCase {
    const char* label;
    Client typed;
    QString message;  // empty when the row is saved
    int cursorColumn;
};

void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.label; }

class ValidationTest : public ClientWindowTest,
                       public ::testing::WithParamInterface<ValidationCase> {};

const ValidationCase kValidationCases[] = {
    {"name and address empty: the name is asked for first", {"", ""}, kNameMissing, kNameColumn},
    {"name empty, address valid", {"", "ann@example.com"}, kNameMissing, kNameColumn},
    {"name empty, address invalid", {"", "nonsense"}, kNameMissing, kNameColumn},
    {"address empty", {"Ann", ""}, kEmailMissing, kEmailColumn},
    {"address with a leading blank", {"Ann", " ann@example.com"}, kEmailInvalid, kEmailColumn},
    {"address with a trailing blank", {"Ann", "ann@example.com "}, kEmailInvalid, kEmailColumn},
    {"address without a domain", {"Ann", "ann@example"}, kEmailInvalid, kEmailColumn},
    {"address of a single blank", {"Ann", " "}, kEmailInvalid, kEmailColumn},
    {"a name of blanks is a name", {"   ", "ann@example.com"}, "", kNameColumn},
    {"name and plausible address", {"Ann Lee", "ann.lee@example.com"}, "", kNameColumn},
};

// A refused row shows only its message, keeps what was typed in a row still being added,
// puts the cursor on the cell to correct; corrected, it is saved and reads back from the
// file as typed.
TEST_P(ValidationTest, SaveRefusesOrStoresTheNewRow) {
    const ValidationCase& c = GetParam();
    openWindow({{"Bob", "bob@example.com"}});
    typeNewRow(c.typed);
    forgetBoxes();
    press(Qt::Key_F5);

    if (c.message.isEmpty()) {
        EXPECT_EQ(shownBoxes(), QList<Box>{information(kSaved)});
        EXPECT_EQ(state(), db::QueryState::Browsing);
        EXPECT_EQ(file.clientsFromMdbJson(), (QList<Client>{{"Bob", "bob@example.com"}, c.typed}));
        return;
    }
    EXPECT_EQ(shownBoxes(), QList<Box>{information(c.message)});
    EXPECT_EQ(state(), db::QueryState::Inserting);
    EXPECT_EQ(gridRows(), (QList<Client>{{"Bob", "bob@example.com"}, c.typed}));
    EXPECT_EQ(cursorRow(), 1);
    EXPECT_EQ(cursorColumn(), c.cursorColumn);
    EXPECT_EQ(QApplication::focusWidget(), window->DBGrid1);
    EXPECT_EQ(file.clientsFromMdbJson(), (QList<Client>{{"Bob", "bob@example.com"}}));

    // Correct both cells in place (typing into a cell replaces what it held) and save again.
    const Client corrected{"Ann", "ann@example.com"};
    clickCell(1, kNameColumn);
    type(corrected.fullName);
    press(Qt::Key_Tab);
    type(corrected.email);
    forgetBoxes();
    press(Qt::Key_F5);
    EXPECT_EQ(shownBoxes(), QList<Box>{information(kSaved)});
    EXPECT_EQ(state(), db::QueryState::Browsing);
    EXPECT_EQ(file.clientsFromMdbJson(), (QList<Client>{{"Bob", "bob@example.com"}, corrected}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ValidationTest, ::testing::ValuesIn(kValidationCases));

using ClientEditingTest = ClientWindowTest;

// The same checks guard an existing client that is edited, and Save with nothing pending
// shows nothing.
TEST_F(ClientEditingTest, EditedClientIsCheckedAndSaved) {
    openWindow({{"Ann", "ann@example.com"}, {"Bob", "bob@example.com"}});
    forgetBoxes();
    press(Qt::Key_F5);
    EXPECT_TRUE(shownBoxes().isEmpty());

    clickCell(1, kEmailColumn);
    type("bob@@example.com");
    EXPECT_EQ(state(), db::QueryState::Editing);
    press(Qt::Key_F5);
    EXPECT_EQ(shownBoxes(), QList<Box>{information(kEmailInvalid)});
    EXPECT_EQ(state(), db::QueryState::Editing);

    clickCell(1, kEmailColumn);
    type("robert@example.com");
    forgetBoxes();
    press(Qt::Key_F5);
    press(Qt::Key_F5);  // the second press finds nothing pending
    EXPECT_EQ(shownBoxes(), QList<Box>{information(kSaved)});
    EXPECT_EQ(file.clientsFromMdbJson(),
              (QList<Client>{{"Ann", "ann@example.com"}, {"Bob", "robert@example.com"}}));
}

// Cells stop at the 255 characters their column holds, also for pasted-like long typing.
TEST_F(ClientEditingTest, TextCellsStopAt255Characters) {
    openWindow();
    press(Qt::Key_F2);
    type(QString(300, QLatin1Char('n')));
    press(Qt::Key_Tab);
    type("n@example.com");
    forgetBoxes();
    press(Qt::Key_F5);
    EXPECT_EQ(shownBoxes(), QList<Box>{information(kSaved)});
    EXPECT_EQ(file.clientsFromMdbJson(),
              (QList<Client>{{QString(255, QLatin1Char('n')), "n@example.com"}}));
}

}  // namespace
