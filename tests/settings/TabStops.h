#pragma once

#include <QWidget>

// The control that Tab moves to from `from`: the next widget in the focus chain that takes
// the focus by Tab, is not hidden, and is not part of `from` itself (an editable drop-down's own
// edit). Tab passes over hidden controls, as the sign-in button for the login types.
inline QWidget* nextTabStop(QWidget* from) {
    QWidget* next = from->nextInFocusChain();
    for (int steps = 0; next && next != from && steps < 1000; ++steps) {
        if ((next->focusPolicy() & Qt::TabFocus) && !from->isAncestorOf(next) &&
            next->isEnabled() && !next->isHidden())
            return next;
        next = next->nextInFocusChain();
    }
    return nullptr;
}
