#include "platform/oauth/SystemBrowser.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace oauth {
namespace {

constexpr int kOpenerAnswerMs = 8000;

}  // namespace

bool openInSystemBrowser(const QUrl& url) {
    // Owned by the application, not by this call: an opener still running when the wait is
    // over must not be killed with its QProcess.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({url.toString(QUrl::FullyEncoded)});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) opener->deleteLater();
    });

    QEventLoop loop;
    QObject::connect(opener, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(opener, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kOpenerAnswerMs, &loop, &QEventLoop::quit);
    opener->start();
    if (opener->state() != QProcess::NotRunning) loop.exec();
    switch (opener->state()) {
    case QProcess::Running: return true;
    case QProcess::Starting: return false;
    case QProcess::NotRunning: break;
    }
    return opener->error() != QProcess::FailedToStart &&
           opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
}

}  // namespace oauth
