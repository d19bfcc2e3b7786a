#pragma once

#include <QApplication>
#include <exception>
#include <stdexcept>

namespace ui {

inline constexpr const char* kApplicationTitle = "Tessaly v 1.0";

// The application object. Exceptions that escape an event handler end at notify():
// the silent abort is ignored, anything else is shown in an error box titled with the
// application title, and the event loop goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The application title: the title of the uncaught-error box. Starts as
    // kApplicationTitle; the program entry sets it once.
    static QString title();
    static void setTitle(const QString& title);
};

// What notify() does with an error that no handler caught; callable directly.
void showUncaughtError(const std::exception& e);

// Runs `handler` the way the application runs an event: an error that escapes it ends
// here and is shown as notify() shows it, and the caller goes on. Handlers reached from
// Qt's own code (signals, item models, key handling) run through this, so that Qt's frames
// are never unwound. Returns false when an error ended the handler.
template <typename Handler>
bool runAsEvent(Handler&& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        showUncaughtError(e);
    } catch (...) {
        showUncaughtError(std::runtime_error("Unknown error"));
    }
    return false;
}

// The text of that box: the message, with a full stop added when its last character
// sorts after ".".
QString uncaughtErrorText(const QString& message);

}  // namespace ui
