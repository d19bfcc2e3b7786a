#include "platform/ui/MessageBoxes.h"

#include "UnansweredQuestion.h"
#include "WindowChecks.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSet>
#include <QTimer>

namespace {

using ui::Answer;
using ui::BoxKind;
using ui::MessageBoxes;

class MessageBoxesTest : public ::testing::Test {
protected:
    void SetUp() override { MessageBoxes::clearShown(); }
    void TearDown() override {
        MessageBoxes::setScripted(true);
        MessageBoxes::setUnansweredHandler(testsupport::failUnansweredQuestion);
        MessageBoxes::clearShown();
    }
};

TEST_F(MessageBoxesTest, EachKindHasItsTitleAndIsRecordedAsShown) {
    ui::showInformation(QStringLiteral("Setup record saved"));
    ui::showWarning(QStringLiteral("An exception has occured: x"));
    ui::showError(QStringLiteral("line one\rline two"));
    MessageBoxes::queueAnswer(Answer::Yes);
    MessageBoxes::queueAnswer(Answer::Ok);
    ui::confirm(QStringLiteral("Do you want to save your record changes?"));
    MessageBoxes::show(BoxKind::OkCancel, QStringLiteral("Delete record?"));
    const auto shown = MessageBoxes::shown();
    ASSERT_EQ(shown.size(), 5);
    const struct {
        BoxKind kind;
        const char* title;
    } expected[] = {{BoxKind::Information, "Information"},
                    {BoxKind::Warning, "Warning"},
                    {BoxKind::Error, "Error"},
                    {BoxKind::Confirmation, "Confirm"},
                    {BoxKind::OkCancel, "Confirm"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(shown[i].kind, expected[i].kind) << i;
        EXPECT_EQ(shown[i].title, QString::fromLatin1(expected[i].title)) << i;
    }
    EXPECT_EQ(shown[2].text, QStringLiteral("line one\rline two")) << "kept exactly";
}

TEST_F(MessageBoxesTest, OnlyYesGoesAhead) {
    const struct {
        Answer answer;
        bool goesAhead;
    } cases[] = {{Answer::Yes, true}, {Answer::No, false}, {Answer::Cancel, false}};
    for (const auto& c : cases) {
        MessageBoxes::queueAnswer(c.answer);
        EXPECT_EQ(ui::confirm(QStringLiteral("Go?")), c.goesAhead);
    }
    EXPECT_EQ(MessageBoxes::queuedAnswers(), 0);
}

TEST_F(MessageBoxesTest, NoticesLeaveQueuedQuestionAnswersAlone) {
    MessageBoxes::queueAnswer(Answer::No);
    ui::showInformation(QStringLiteral("first a notice"));
    EXPECT_EQ(MessageBoxes::queuedAnswers(), 1);
    EXPECT_FALSE(ui::confirm(QStringLiteral("then the question")));
    // A queued Ok is taken by the notice it was meant for.
    MessageBoxes::queueAnswer(Answer::Ok);
    MessageBoxes::queueAnswer(Answer::Cancel);
    ui::showWarning(QStringLiteral("notice"));
    EXPECT_EQ(MessageBoxes::show(BoxKind::OkCancel, QStringLiteral("Delete record?")),
              Answer::Cancel);
}

TEST_F(MessageBoxesTest, UnansweredQuestionFailsTheTestAndIsCancelled) {
    EXPECT_EQ(MessageBoxes::show(BoxKind::Information, QStringLiteral("a")), Answer::Ok)
        << "a notice needs no answer";
    const struct {
        BoxKind kind;
        const char* text;
    } questions[] = {{BoxKind::Confirmation, "Send to 3 clients?"},
                     {BoxKind::OkCancel, "Delete record?"}};
    for (const auto& q : questions) {
        Answer answer = Answer::Yes;
        EXPECT_NONFATAL_FAILURE(answer = MessageBoxes::show(q.kind, QString::fromLatin1(q.text)),
                                q.text);
        EXPECT_EQ(answer, Answer::Cancel) << q.text;
    }
    EXPECT_EQ(MessageBoxes::shown().size(), 3) << "unanswered questions are recorded too";
}

TEST_F(MessageBoxesTest, DefaultButtonsWhenNothingIsQueuedAndNoHandlerIsSet) {
    MessageBoxes::setUnansweredHandler({});
    EXPECT_EQ(MessageBoxes::show(BoxKind::Information, QStringLiteral("a")), Answer::Ok);
    EXPECT_EQ(MessageBoxes::show(BoxKind::Confirmation, QStringLiteral("b")), Answer::Yes);
    EXPECT_EQ(MessageBoxes::show(BoxKind::OkCancel, QStringLiteral("c")), Answer::Ok);
}

// The real box, answered by clicking one of its buttons as an operator would.
struct RealBoxCase {
    BoxKind kind;
    QMessageBox::StandardButton click;
    Answer expected;
    QMessageBox::StandardButtons buttons;
};

TEST_F(MessageBoxesTest, RealBoxShowsButtonsAndLineBreaks) {
    MessageBoxes::setScripted(false);
    const RealBoxCase cases[] = {
        {BoxKind::Information, QMessageBox::Ok, Answer::Ok, QMessageBox::Ok},
        {BoxKind::Error, QMessageBox::Ok, Answer::Ok, QMessageBox::Ok},
        {BoxKind::Confirmation, QMessageBox::No, Answer::No,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
        {BoxKind::Confirmation, QMessageBox::Yes, Answer::Yes,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
        {BoxKind::OkCancel, QMessageBox::Cancel, Answer::Cancel,
         QMessageBox::Ok | QMessageBox::Cancel},
    };
    for (const RealBoxCase& c : cases) {
        QString seenTitle;
        QString seenText;
        QMessageBox::StandardButtons seenButtons;
        // Answers the box once it is up; gives up after a bounded number of tries.
        std::function<void(int)> answer = [&](int triesLeft) {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                if (triesLeft > 0) {
                    QTimer::singleShot(10, [&, triesLeft] { answer(triesLeft - 1); });
                }
                return;
            }
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenButtons = box->standardButtons();
            box->button(c.click)->click();
        };
        QTimer::singleShot(0, [&] { answer(500); });
        EXPECT_EQ(MessageBoxes::show(c.kind, QStringLiteral("one\rtwo\r")), c.expected);
        EXPECT_EQ(seenTitle, MessageBoxes::titleFor(c.kind));
        EXPECT_EQ(seenText, QStringLiteral("one\ntwo\n"));
        EXPECT_EQ(seenButtons, c.buttons);
    }
    EXPECT_TRUE(MessageBoxes::shown().isEmpty()) << "nothing is recorded outside scripted mode";
}

// Run only inside runThisProgram(): a real box's title and buttons in the desktop's language.
TEST_F(MessageBoxesTest, DISABLED_RealBoxSpeaksTheDesktopsLanguage) {
    testsupport::startAsTheDesktopAsks();
    const bool german = qEnvironmentVariable("LANG").startsWith("de");
    MessageBoxes::setScripted(false);
    const struct {
        BoxKind kind;
        const char* english;
        const char* german;
        QStringList englishButtons;
        QStringList germanButtons;
    } cases[] = {
        {BoxKind::Information, "Information", "Information", {"OK"}, {"OK"}},
        {BoxKind::Warning, "Warning", "Warnung", {"OK"}, {"OK"}},
        {BoxKind::Error, "Error", "Fehler", {"OK"}, {"OK"}},
        {BoxKind::Confirmation,
         "Confirm",
         "Bestätigen",
         {"&Yes", "&No", "Cancel"},
         {"&Ja", "&Nein", "Abbrechen"}},
    };
    for (const auto& c : cases) {
        QString seenTitle;
        QStringList seenButtons;
        std::function<void(int)> answer = [&](int triesLeft) {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                if (triesLeft > 0)
                    QTimer::singleShot(10, [&, triesLeft] { answer(triesLeft - 1); });
                return;
            }
            seenTitle = box->windowTitle();
            for (QAbstractButton* button : box->buttons()) seenButtons << button->text();
            QAbstractButton* close = box->button(QMessageBox::Cancel);
            if (!close) close = box->button(QMessageBox::Ok);
            close->click();
        };
        QTimer::singleShot(0, [&] { answer(500); });
        MessageBoxes::show(c.kind, QStringLiteral("Text"));
        EXPECT_EQ(seenTitle, QString::fromUtf8(german ? c.german : c.english));
        const QStringList& buttons = german ? c.germanButtons : c.englishButtons;
        EXPECT_EQ(QSet<QString>(seenButtons.begin(), seenButtons.end()),
                  QSet<QString>(buttons.begin(), buttons.end()));
    }
}

TEST_F(MessageBoxesTest, RealBoxSpeaksTheDesktopsLanguage) {
    for (const char* language : {"LANG=en_US.UTF-8", "LANG=de_DE.UTF-8"}) {
        QString output;
        EXPECT_EQ(testsupport::runThisProgram(
                      "MessageBoxesTest.DISABLED_RealBoxSpeaksTheDesktopsLanguage",
                      {"LC_ALL=", language}, &output),
                  0)
            << language << "\n"
            << output.toStdString();
    }
}

}  // namespace
