#include "platform/ui/Application.h"

#include "platform/ui/MessageBoxes.h"
#include "platform/ui/SilentAbort.h"

namespace ui {
namespace {

QString& currentTitle() {
    static QString title = QString::fromUtf8(kApplicationTitle);
    return title;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    // The only place where an exception may leave an event handler: Qt's own frames
    // between here and the handler are unwound, and the loop carries on with the next event.
    bool handled = false;
    runAsEvent([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

QString Application::title() { return currentTitle(); }
void Application::setTitle(const QString& title) { currentTitle() = title; }

void showUncaughtError(const std::exception& e) {
    if (isSilentAbort(e)) {
        return;
    }
    MessageBoxes::showTitled(BoxKind::Error, Application::title(),
                             uncaughtErrorText(QString::fromUtf8(e.what())));
}

QString uncaughtErrorText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

}  // namespace ui
