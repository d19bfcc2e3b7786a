#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace testsupport {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    constexpr int kPollMs = 10;
    QDeadlineTimer deadline(limit);
    for (;;) {
        if (condition()) return true;
        if (deadline.hasExpired()) return false;
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMs);
        QThread::msleep(kPollMs);
    }
}

}  // namespace testsupport
