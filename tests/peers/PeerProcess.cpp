#include "PeerProcess.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <sys/prctl.h>
#include <csignal>

namespace testpeers {
namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
constexpr int kStartLimitMs = 20000;

}  // namespace

QString peerScript(const QString& name) { return QStringLiteral(TESSALY_PEERS_DIR "/") + name; }

PeerProcess::PeerProcess(const QString& script, const QStringList& arguments)
    : script_(script), arguments_(arguments) {}

PeerProcess::~PeerProcess() { stop(); }

bool PeerProcess::start(QString* error) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies takes its peer along: a peer left running would hold the test's
    // output open, and the test runner would wait for it until its time-out.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.start(kPython, QStringList{peerScript(script_)} + arguments_);
    QDeadlineTimer deadline(kStartLimitMs);
    QByteArray output;
    while (!deadline.hasExpired()) {
        if (!process_.waitForReadyRead(
                static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        output += process_.readAll();
        const qsizetype at = output.indexOf("READY ");
        const qsizetype end = output.indexOf('\n', at);
        if (at >= 0 && end > at) {
            port_ = output.mid(at + 6, end - at - 6).trimmed().toInt();
            return port_ > 0;
        }
    }
    if (error)
        *error =
            QStringLiteral("peer %1 did not start: %2").arg(script_, QString::fromUtf8(output));
    stop();
    return false;
}

void PeerProcess::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
}

QJsonObject mimeSummary(const QString& messageFile) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(kPython, {peerScript(QStringLiteral("mime_summary.py")), messageFile});
    process.waitForFinished(20000);
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QString mimeShape(const QJsonObject& part) {
    const QJsonArray children = part["parts"].toArray();
    if (children.isEmpty()) return part["content_type"].toString();
    QStringList shapes;
    for (const QJsonValue& child : children) shapes.append(mimeShape(child.toObject()));
    return part["content_type"].toString() + '(' + shapes.join(',') + ')';
}

QJsonObject mimeChild(const QJsonObject& part, int index) {
    return part["parts"].toArray().at(index).toObject();
}

QString mimeText(const QJsonObject& part) { return part["text"].toString().replace("\r\n", "\n"); }

}  // namespace testpeers
