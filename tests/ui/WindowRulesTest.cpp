/*
 * Tests how errors and window references behave around event handlers and modal windows.
 * runAsEvent ends a handler at its exception and reports it in an error box, while showModal
 * swallows an exception thrown as the window is being made. showModal takes a reference variable,
 * a factory and a reader: the reference points to the dialog while it is open, the reader runs
 * only after acceptance, and the reference is null afterwards. The dialogs here close themselves
 * through timers, so no test waits for a user.
 */
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/SilentAbort.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// The two rules every window runs by: a handler runs as an event, and a window is opened
// modally with its process-wide reference set while it is open.
class WindowRulesTest : public ::testing::Test {
protected:
    // The record of shown boxes is shared by the process; entries from an earlier test would break
    // the counts here.
    void SetUp() override { ui::MessageBoxes::clearShown(); }
    void TearDown() override { ui::MessageBoxes::clearShown(); }
};

struct EventCase {
    const char* name;
    std::function<void()> handler;
    // The expected return value of runAsEvent: true only when the handler ran to its end.
    bool completes;
    QStringList shown;  // texts of the error boxes
};

TEST_F(WindowRulesTest, AHandlerRunAsAnEventEndsAtItsErrorAndSaysWhetherItCompleted) {
    // The message "Disk full" is shown with a full stop added. SilentAbort ends the handler
    // without any box, and a thrown int has no message to show, so a fixed text stands in.
    const EventCase cases[] = {
        {"completes", [] {}, true, {}},
        {"error", [] { throw std::runtime_error("Disk full"); }, false, {"Disk full."}},
        {"silent abort", [] { throw ui::SilentAbort(); }, false, {}},
        {"not a std::exception", [] { throw 42; }, false, {"Unknown error."}},
    };
    for (const EventCase& c : cases) {
        // Cleared for each case so that the texts gathered below belong to this handler alone.
        ui::MessageBoxes::clearShown();
        EXPECT_EQ(ui::runAsEvent(c.handler), c.completes) << c.name;
        QStringList texts;
        for (const ui::ShownBox& box : ui::MessageBoxes::shown()) {
            EXPECT_EQ(box.kind, ui::BoxKind::Error) << c.name;
            EXPECT_EQ(box.title, QStringLiteral("Tessaly v 1.0")) << c.name;
            texts.append(box.text);
        }
        EXPECT_EQ(texts, c.shown) << c.name;
    }
}

// A dialog that, once its modal loop runs, records what the reference held and closes
// itself with `result`; should it not, a bounded fallback rejects it.
class SelfClosingDialog : public QDialog {
public:
    SelfClosingDialog(SelfClosingDialog*& reference, int result) {
        // The variable is captured by reference and read when the timer fires inside the modal
        // loop. Reading it in the constructor would be too early, since the factory has not yet
        // handed the dialog over.
        QTimer::singleShot(0, this, [this, &reference, result] {
            referenceWhileOpen = reference;
            done(result);
        });
        // With this as the context object, the timer is dropped if the dialog is destroyed first.
        QTimer::singleShot(5000, this, &QDialog::reject);
    }
    SelfClosingDialog* referenceWhileOpen = nullptr;
    QString answer = QStringLiteral("chosen");
};

SelfClosingDialog* openDialog = nullptr;

TEST_F(WindowRulesTest, TheReferencePointsToTheOpenWindowAndOnlyAnAcceptedOneIsRead) {
    for (const int result : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        SelfClosingDialog* seen = nullptr;
        QString answer;
        ui::showModal(
            openDialog,
            [&] {
                auto dialog = std::make_unique<SelfClosingDialog>(openDialog, result);
                // The raw pointer is kept for comparison only; ownership leaves with the returned
                // unique_ptr.
                seen = dialog.get();
                return dialog;
            },
            [&](SelfClosingDialog& dialog) {
                EXPECT_EQ(&dialog, seen);
                EXPECT_EQ(dialog.referenceWhileOpen, seen);
                answer = dialog.answer;
            });
        // After a rejection the reader is not called, so answer keeps its initial empty value.
        EXPECT_EQ(answer, result == QDialog::Accepted ? "chosen" : "") << result;
        EXPECT_EQ(openDialog, nullptr) << result;
    }
}

QDialog* madeDialog = nullptr;

TEST_F(WindowRulesTest, AnErrorWhileTheWindowIsMadeIsSwallowedAndTheReferenceCleared) {
    const std::function<void()> failures[] = {
        [] { throw std::runtime_error("Table missing"); },
        [] { throw ui::SilentAbort(); },
        [] { throw 42; },
    };
    // Never opened; it only supplies a non-null address, so that the null check below proves the
    // reference was cleared rather than never set.
    QDialog earlier;
    for (const auto& fail : failures) {
        madeDialog = &earlier;  // left over from an earlier opening
        bool read = false;
        ui::showModal(
            madeDialog,
            [&] {
                fail();
                // Not reached, as each failure throws; it gives the factory its return type.
                return std::make_unique<QDialog>();
            },
            [&](QDialog&) { read = true; });
        EXPECT_FALSE(read);
        EXPECT_EQ(madeDialog, nullptr);
        // Unlike an error in an event handler, one thrown by the factory leaves no box.
        EXPECT_TRUE(ui::MessageBoxes::shown().isEmpty());
    }
}

// The window's own handlers are not the routine's: their errors are shown, and the window
// still opens.
class FailingShowDialog : public QDialog {
public:
    FailingShowDialog() { QTimer::singleShot(5000, this, &QDialog::reject); }
    bool opened = false;

protected:
    void showEvent(QShowEvent*) override {
        opened = true;
        // Queued before the throw, which would otherwise skip it and leave the dialog open until
        // the fallback rejects it.
        QTimer::singleShot(0, this, &QDialog::accept);
        throw std::runtime_error("Table missing");
    }
};

FailingShowDialog* failingDialog = nullptr;

TEST_F(WindowRulesTest, AnErrorOfTheOpenWindowsHandlerIsShownNotSwallowed) {
    bool read = false;
    ui::showModal(
        failingDialog, [] { return std::make_unique<FailingShowDialog>(); },
        [&](FailingShowDialog& dialog) { read = dialog.opened; });
    // True only if the dialog was shown and then accepted, so the error in showEvent did not end
    // the modal loop.
    EXPECT_TRUE(read);
    const auto shown = ui::MessageBoxes::shown();
    ASSERT_EQ(shown.size(), 1);
    // The same full stop is added as for errors reported by runAsEvent.
    EXPECT_EQ(shown[0].text, QStringLiteral("Table missing."));
    EXPECT_EQ(failingDialog, nullptr);
}

}  // namespace
