#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

// A virtual X display of the test's own (Xvfb, 1280x800, no TCP), for starting the real
// program with its widgets on a screen rather than offscreen. Stopped when destroyed.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts Xvfb and waits (bounded) until it names its display; false with `error` set
    // when it cannot.
    bool start(QString* error);
    // `environment` with DISPLAY set to this display and Qt told to use it.
    QProcessEnvironment environmentFor(QProcessEnvironment environment) const;
    // For a failure's message: the display's number, whether its server still runs, and
    // what the server said.
    QString describe();

private:
    QProcess xvfb_;
    QString number_;
};

}  // namespace testsupport
