// The one-line text prompt.
#include "SettingsWindowFixture.h"
#include "TabStops.h"

#include <QFrame>
#include <QPushButton>

namespace {

struct PromptCase {
    const char* name;
    PromptAnswer::Action action;
    QString typed;
    QString answer;
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class TextPrompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(TextPrompt, ReturnsWhatWasTypedOnlyAfterSave) {
    const PromptCase& c = GetParam();
    PromptAnswer prompt(c.action, c.typed);
    EXPECT_EQ(PromptForText("Which address?"), c.answer);
    EXPECT_TRUE(prompt.asked);
    EXPECT_EQ(prompt.title, "Which address?");
    EXPECT_EQ(frmGetText, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TextPrompt,
    ::testing::Values(
        PromptCase{"Save", PromptAnswer::Action::Save, "a@b.example", "a@b.example"},
        PromptCase{"EnterActsAsSave", PromptAnswer::Action::Enter, "a@b.example", "a@b.example"},
        PromptCase{"BlanksKept", PromptAnswer::Action::Save, "  a@b.example ", "  a@b.example "},
        PromptCase{"SaveEmpty", PromptAnswer::Action::Save, "", ""},
        PromptCase{"Cancel", PromptAnswer::Action::Cancel, "a@b.example", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextPromptDialog, EveryQuestionStartsWithAnEmptyEdit) {
    for (int i = 0; i < 2; ++i) {
        PromptAnswer prompt(PromptAnswer::Action::Save, "typed");
        EXPECT_EQ(PromptForText("Again"), "typed");
        EXPECT_TRUE(prompt.editTextWhenShown.isEmpty()) << "question " << i;
    }
}

TEST(TextPromptDialog, LooksAsDesigned) {
    TfrmGetText dialog;
    EXPECT_EQ(dialog.windowTitle(), "Insert Value");
    EXPECT_EQ(dialog.size(), QSize(481, 73));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(222, 218, 199));
    EXPECT_EQ(dialog.font().family(), "Arial");
    EXPECT_EQ(dialog.Panel2->geometry(), QRect(0, 0, 481, 32));
    EXPECT_EQ(dialog.Panel1->geometry(), QRect(0, 32, 481, 41));
    EXPECT_EQ(dialog.Panel1->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(dialog.dbeText->geometry(), QRect(8, 5, 465, 22));
    EXPECT_EQ(dialog.Button1->geometry(), QRect(8, 8, 75, 25));
    EXPECT_EQ(dialog.Button1->text(), "Save");
    EXPECT_EQ(dialog.Button2->geometry(), QRect(400, 8, 75, 25));
    EXPECT_EQ(dialog.Button2->text(), "Cancel");
    EXPECT_EQ(nextTabStop(dialog.dbeText), dialog.Button1);
    EXPECT_EQ(nextTabStop(dialog.Button1), dialog.Button2);
    EXPECT_EQ(nextTabStop(dialog.Button2), dialog.dbeText);

    dialog.show();
    EXPECT_EQ(dialog.focusWidget(), dialog.dbeText);
}

}  // namespace
