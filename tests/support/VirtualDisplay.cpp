#include "VirtualDisplay.h"

#include "WaitUntil.h"

namespace testsupport {

using namespace std::chrono_literals;

VirtualDisplay::~VirtualDisplay() {
    if (xvfb_.state() != QProcess::NotRunning) {
        xvfb_.kill();
        xvfb_.waitForFinished(10000);
    }
}

bool VirtualDisplay::start(QString* error) {
    // -noreset: a server that resets once its last client leaves turns away a client that
    // connects meanwhile, such as the program started again after it was killed.
    xvfb_.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                 QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb_.waitForStarted(10000)) {
        *error = QStringLiteral("Xvfb did not start: ") + xvfb_.errorString();
        return false;
    }
    waitUntil([&] { return xvfb_.canReadLine() || xvfb_.waitForReadyRead(10); }, 20s);
    number_ = QString::fromLatin1(xvfb_.readLine()).trimmed();
    if (number_.isEmpty()) *error = QStringLiteral("Xvfb named no display within 20 s");
    return !number_.isEmpty();
}

QProcessEnvironment VirtualDisplay::environmentFor(QProcessEnvironment environment) const {
    environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The X keyboard library copies bounded, unterminated names with strndup, which the
    // sanitizer build's strict string checks take for an overflow before any window shows.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!sanitizer.isEmpty())
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           QString(sanitizer).replace(QStringLiteral("strict_string_checks=1"),
                                                      QStringLiteral("strict_string_checks=0")));
    return environment;
}

}  // namespace testsupport
