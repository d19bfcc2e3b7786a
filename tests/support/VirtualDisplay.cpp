#include "VirtualDisplay.h"

#include "WaitUntil.h"

namespace testsupport {

using namespace std::chrono_literals;

VirtualDisplay::~VirtualDisplay() {
    // Asked to end rather than killed: a server that ends by itself removes its lock file and
    // socket, which would otherwise be left for the next server to take over.
    if (xvfb_.state() != QProcess::NotRunning) {
        xvfb_.terminate();
        if (!xvfb_.waitForFinished(5000)) {
            xvfb_.kill();
            xvfb_.waitForFinished(5000);
        }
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

QString VirtualDisplay::describe() {
    const bool running = xvfb_.state() == QProcess::Running;
    return QStringLiteral("display :%1, its server %2; the server said:\n%3")
        .arg(number_, running ? QStringLiteral("runs") : QStringLiteral("ended"),
             QString::fromLocal8Bit(xvfb_.readAllStandardError()));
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
