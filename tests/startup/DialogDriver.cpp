/*
 * Drives a modal dialog from timer polls, so a test can answer it while the call that opened it is
 * still blocking. A poll that finds the dialog visible runs the given action on it. The polls need
 * a running event loop, such as the modal dialog's own.
 */
#include "DialogDriver.h"

#include "forms/uDatabaseLoginFRM.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int kPollTries = 2000;  // 10 ms apart: the dialog comes up long before that
constexpr int kPollIntervalMs = 10;
}  // namespace

DialogDriver::DialogDriver(std::function<void(TDBLoginFRM&)> act) : act_(std::move(act)) {
    QTimer::singleShot(0, &context_, [this] { poll(kPollTries); });
}

void DialogDriver::poll(int triesLeft) {
    auto* dialog = qobject_cast<TDBLoginFRM*>(QApplication::activeModalWidget());
    if (dialog != nullptr && dialog->isVisible()) {
        if (!open_) {
            open_ = true;
            ++shown_;
            pathShown_ = dialog->edDBPath->text();
            titleShown_ = dialog->windowTitle();
        }
        act_(*dialog);
        // False once the action closed the dialog, so one that comes up again counts as a new
        // showing.
        open_ = dialog->isVisible();
        // Refills the count after each action, so the limit covers polls without a dialog: 2000 at
        // 10 ms, about 20 s.
        triesLeft = kPollTries;
    }
    if (triesLeft > 0) {
        QTimer::singleShot(kPollIntervalMs, &context_, [this, triesLeft] { poll(triesLeft - 1); });
    }
}

void DialogDriver::pressExit(TDBLoginFRM& dialog) { dialog.Button2->click(); }
void DialogDriver::pressActivate(TDBLoginFRM& dialog) { dialog.Button1->click(); }

std::function<void(TDBLoginFRM&)> DialogDriver::typeAndPress(const QString& text, bool activate) {
    return [text, activate](TDBLoginFRM& dialog) {
        dialog.edDBPath->setText(text);
        (activate ? dialog.Button1 : dialog.Button2)->click();
    };
}
