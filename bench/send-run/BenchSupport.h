#pragma once

// What the composition window benchmarks share: running a tool and reading a timer.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

inline bool runTool(const QString& program, const QStringList& arguments,
                    const QByteArray& input = {}) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

inline double secondsOf(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }
