#include "ToolProcess.h"

#include <QProcess>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString& program, const QStringList& arguments,
                       const QString& errors) {
    throw std::runtime_error(
        (program + " " + arguments.join(' ') + " failed: " + errors).toStdString());
}

}  // namespace

ToolRun runToolToItsEnd(const QString& program, const QStringList& arguments,
                        const QByteArray& input) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(5000);
        fail(program, arguments, QString::fromLocal8Bit(process.readAllStandardError()));
    }
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

QByteArray runTool(const QString& program, const QStringList& arguments, const QByteArray& input) {
    ToolRun run = runToolToItsEnd(program, arguments, input);
    if (run.exitCode != 0) fail(program, arguments, run.errors);
    return std::move(run.output);
}
