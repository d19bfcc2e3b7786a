#pragma once

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Runs `action` on the next modal window, from inside its own event loop: polls every
// 10 ms, at most 1000 times, so a window that never opens cannot hang the test.
inline void whenModalOpens(std::function<void(QWidget*)> action) {
    struct Poll {
        std::function<void(QWidget*)> action;
        int triesLeft = 1000;
        void operator()(std::shared_ptr<Poll> self) {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                action(modal);
                return;
            }
            if (--triesLeft > 0) QTimer::singleShot(10, [self] { (*self)(self); });
        }
    };
    auto poll = std::make_shared<Poll>();
    poll->action = std::move(action);
    QTimer::singleShot(0, [poll] { (*poll)(poll); });
}

// While it lives, closes every modal window as soon as it is showing, after handing it to
// `inspect`; records the object names of the windows it closed, in order.
class ModalCloser {
public:
    explicit ModalCloser(std::function<void(QWidget*)> inspect = {})
        : inspect_(std::move(inspect)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            closed.append(modal->objectName());
            if (inspect_) inspect_(modal);
            modal->close();
        });
        timer_.start();
    }

    QStringList closed;

private:
    std::function<void(QWidget*)> inspect_;
    QTimer timer_;
};

// Runs `open`, which opens a modal window and returns once it has closed, and `steps` on
// that window (of type Window) from inside its own event loop as soon as it shows; a
// window the steps leave open is then rejected. Waits at most 10 s for the window, and
// stops waiting when `open` returns. Answers whether the window opened.
template <typename Window>
bool driveModal(const std::function<void()>& open, const std::function<void(Window&)>& steps) {
    bool opened = false;
    int ticksLeft = 1000;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window && window->isVisible()) {
            poll.stop();
            opened = true;
            steps(*window);
            if (window->isVisible()) window->reject();
        } else if (--ticksLeft <= 0) {
            poll.stop();
        }
    });
    poll.start();
    open();
    return opened;
}
