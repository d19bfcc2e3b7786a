#include "platform/ui/HourglassCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace ui {
namespace {

// Number of live guards. Qt keeps a stack of override cursors, so every guard pushes one
// and pops its own; the count only answers active().
int depth = 0;

bool haveGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

HourglassCursor::HourglassCursor() {
    ++depth;
    pushed_ = haveGuiApplication();
    if (pushed_) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

HourglassCursor::~HourglassCursor() {
    --depth;
    if (pushed_ && haveGuiApplication()) {
        QGuiApplication::restoreOverrideCursor();
    }
}

bool HourglassCursor::active() { return depth > 0; }

}  // namespace ui
