#include "platform/ui/WindowActivation.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

namespace ui {

void bringToFront(QWidget* window) {
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    window->raise();
    window->activateWindow();
}

void bringApplicationForward() {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && qobject_cast<QMainWindow*>(window) != nullptr) {
            bringToFront(window);
        }
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        bringToFront(modal);
    }
}

}  // namespace ui
