#pragma once

#include <QWidget>

// The control that Tab moves to from `from`: the next widget in the focus chain that takes
// the focus by Tab and is not part of `from` itself (an editable drop-down's own edit).
inline QWidget* nextTabStop(QWidget* from) {
    QWidget* next = from->nextInFocusChain();
    for (int steps = 0; next && next != from && steps < 1000; ++steps) {
        if ((next->focusPolicy() & Qt::TabFocus) && !from->isAncestorOf(next) && next->isEnabled())
            return next;
        next = next->nextInFocusChain();
    }
    return nullptr;
}
