// Peak resident memory of this process while one message with a 300 MB attachment goes to
// Postfix's smtp-sink, against its resident memory just before, and the time it took. The
// file's Base64 form alone would be 405 MB. The last line is
//   peak_rss_growth_mb=<growth>
#include "SmtpPeers.h"
#include "platform/net/MailMessage.h"
#include "platform/net/SmtpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr qint64 kAttachmentBytes = 300LL * 1000 * 1000;

long long statusKb(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ')[0].toLongLong();
    }
    return -1;
}

bool writeAttachment(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 7919) >> 3);
    for (qint64 left = kAttachmentBytes; left > 0; left -= block.size()) {
        file.write(block.constData(), std::min<qint64>(left, block.size()));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString attachment = dir.path() + "/archive.bin";
    testpeers::SinkPeer sink;
    QString error;
    if (!writeAttachment(attachment) || !sink.start(&error)) {
        std::printf("could not prepare: %s\n", qPrintable(error));
        return 1;
    }
    net::SmtpClient client;
    client.setHost("127.0.0.1");
    client.setPort(sink.port());
    client.connect();
    net::MailMessage m;
    m.setFromAddress("sender@example.com");
    m.setRecipients("client@example.org");
    m.setContentType("Multipart/Mixed");
    m.addAttachment(attachment);
    m.addTextPart("text/plain", "The archive is attached.");

    QFile clearRefs("/proc/self/clear_refs");  // resets the peak to the current size
    if (clearRefs.open(QIODevice::WriteOnly)) clearRefs.write("5");
    clearRefs.close();
    const long long before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    client.send(m);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const long long peak = statusKb("VmHWM:");
    client.disconnect();
    std::printf("300 MB attachment to smtp-sink: %.1f s, resident before %lld MB, peak %lld MB\n",
                seconds, before / 1024, peak / 1024);
    std::printf("peak_rss_growth_mb=%lld\n", (peak - before) / 1024);
    return 0;
}
