// The one-line text prompt.
#include "SettingsWindowFixture.h"
#include "TabStops.h"
#include "WindowChecks.h"

#include <QApplication>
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
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Insert Value");
    // The designed 481 by 73, grown in height only as far as the desktop's font needs.
    EXPECT_EQ(dialog.width(), 481);
    EXPECT_GE(dialog.height(), 73);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowSystemMenuHint);
    // The design's beige and white are the theme's window and base colours.
    EXPECT_EQ(dialog.palette().color(dialog.backgroundRole()), QApplication::palette().window());
    EXPECT_EQ(dialog.Panel1->backgroundRole(), QPalette::Base);
    EXPECT_TRUE(dialog.Panel1->autoFillBackground());
    EXPECT_EQ(dialog.font(), QApplication::font());
    EXPECT_EQ(dialog.Panel2->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(dialog.Panel2->width(), 481);
    EXPECT_EQ(dialog.Panel1->geometry().top(), dialog.Panel2->geometry().bottom() + 1);
    EXPECT_EQ(dialog.Panel1->geometry().bottom(), dialog.height() - 1);
    EXPECT_EQ(dialog.dbeText->geometry().topLeft(), QPoint(8, 5));
    EXPECT_EQ(dialog.dbeText->width(), 465);
    EXPECT_GE(dialog.dbeText->height(), 22);
    EXPECT_EQ(dialog.Button1->pos(), QPoint(8, 8));
    EXPECT_EQ(dialog.Button1->text(), "Save");
    EXPECT_EQ(dialog.Button2->geometry().right(), 400 + 75 - 1);
    EXPECT_EQ(dialog.Button2->text(), "Cancel");
    for (const QPushButton* button : {dialog.Button1, dialog.Button2}) {
        EXPECT_GE(button->width(), 75);
        EXPECT_GE(button->height(), 25);
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
    EXPECT_EQ(nextTabStop(dialog.dbeText), dialog.Button1);
    EXPECT_EQ(nextTabStop(dialog.Button1), dialog.Button2);
    EXPECT_EQ(nextTabStop(dialog.Button2), dialog.dbeText);
    EXPECT_FALSE(dialog.dbeText->accessibleName().isEmpty());
    EXPECT_FALSE(dialog.dbeText->accessibleDescription().isEmpty());

    EXPECT_EQ(dialog.focusWidget(), dialog.dbeText);
}

}  // namespace

namespace {

TEST(TextPromptDialog, DarkPaletteKeepsEveryTextReadable) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(testsupport::darkPalette());
    {
        TfrmGetText dialog;
        dialog.dbeText->setText("someone@example.org");
        dialog.show();
        EXPECT_EQ(testsupport::poorContrast(dialog).join(u'\n').toStdString(), "");
    }
    QApplication::setPalette(before);
}

// Run only inside runThisProgram(): the dialog in the environment the parent chose shows
// everything whole, titled in the language the parent named.
TEST(TextPromptDialog, DISABLED_ShownWholeInThisEnvironment) {
    testsupport::startAsTheDesktopAsks();
    TfrmGetText dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), qEnvironmentVariable("TESSALY_TEST_TITLE"));
    EXPECT_EQ(dialog.Button2->text(), qEnvironmentVariable("TESSALY_TEST_CANCEL"));
    EXPECT_EQ(testsupport::cutOffTexts(dialog).join(u'\n').toStdString(), "");
}

TEST(TextPromptDialog, NothingIsCutOffAtEveryScaleFontAndLanguage) {
    testsupport::expectShownWholeEverywhere(
        "TextPromptDialog.DISABLED_ShownWholeInThisEnvironment",
        {"TESSALY_TEST_TITLE=Insert Value", "TESSALY_TEST_CANCEL=Cancel"},
        {"TESSALY_TEST_TITLE=Wert eingeben", "TESSALY_TEST_CANCEL=Abbrechen"});
}

}  // namespace
