// Messages per second on one connection to Postfix's smtp-sink: our client against
// smtp-source (Postfix's own load generator) and Python's smtplib, measured in the same run,
// each sending about as many bytes per message as ours. Two shapes: a short text message
// and one with a 100 KB attachment. The last line is
//   ratio_vs_smtp_source=<small>,<100KB>
#include "SmtpPeers.h"
#include "platform/net/MailMessage.h"
#include "platform/net/SmtpClient.h"
#include "platform/net/SmtpData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kMessages = 5000;
const char* const kSource = "/usr/sbin/smtp-source";

struct Shape {
    const char* name;
    QString attachment;  // empty: none
};

// One message as the send run builds it for one client.
void buildMessage(net::MailMessage& m, const Shape& shape) {
    m.removeAllParts();
    if (!shape.attachment.isEmpty()) m.addAttachment(shape.attachment);
    m.addTextPart(
        "text/plain",
        "Dear Ann Smith,\n\nplease find our news for December attached.\n\nKind regards\n");
    m.setRecipients("client@example.org");
}

void prepare(net::MailMessage& m, const Shape& shape) {
    m.clear();
    m.setContentType(shape.attachment.isEmpty() ? "Multipart/Alternative" : "Multipart/Mixed");
    m.setSubject("News for December");
    m.setFromAddress("sender@example.com");
    m.setFromName("sender@example.com");
    buildMessage(m, shape);
}

double oursPerSecond(int port, const Shape& shape) {
    net::SmtpClient client;
    client.setHost("127.0.0.1");
    client.setPort(port);
    client.connect();
    net::MailMessage m;
    prepare(m, shape);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kMessages; ++i) {
        buildMessage(m, shape);
        client.send(m);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    client.disconnect();
    return kMessages / seconds;
}

double timedRun(const QString& program, const QStringList& arguments, double* reported = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(600000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (reported)
        *reported = QString::fromUtf8(process.readAllStandardOutput()).trimmed().toDouble();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!QFile::exists(kSource)) {
        std::printf("smtp-source missing (package postfix)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString attachment = dir.path() + "/brochure.pdf";
    {
        QFile f(attachment);
        f.open(QIODevice::WriteOnly);
        QByteArray bytes(100 * 1024, '\0');
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
        f.write(bytes);
    }

    testpeers::SinkPeer sink;
    QString error;
    if (!sink.start(&error)) {
        std::printf("%s\n", qPrintable(error));
        return 1;
    }
    const int port = sink.port();

    const Shape shapes[] = {{"small", {}}, {"100KB", attachment}};
    double ratios[2] = {};
    for (int s = 0; s < 2; ++s) {
        const Shape& shape = shapes[s];
        net::MailMessage m;
        prepare(m, shape);
        const std::string data = net::smtpDataFromText(m.render());
        const int bytes = static_cast<int>(data.size()) - 3;  // without the closing "."
        const QString messageFile = dir.path() + "/message.eml";
        {
            QFile f(messageFile);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray::fromStdString(m.render()).replace("\n", "\r\n"));
        }

        const double ours = oursPerSecond(port, shape);
        const double sourceSeconds =
            timedRun(kSource, {"-d", "-s", "1", "-m", QString::number(kMessages), "-l",
                               QString::number(bytes), QStringLiteral("127.0.0.1:%1").arg(port)});
        const double source = kMessages / sourceSeconds;
        double pythonSeconds = 0;
        timedRun("/usr/bin/python3",
                 {BENCH_DIR "/smtplib_send.py", "127.0.0.1", QString::number(port),
                  QString::number(kMessages), messageFile},
                 &pythonSeconds);
        const double python = pythonSeconds > 0 ? kMessages / pythonSeconds : 0;
        ratios[s] = ours / source;
        std::printf(
            "%-6s %7d bytes/message: ours %8.0f msg/s, smtp-source %8.0f msg/s, smtplib %8.0f "
            "msg/s; "
            "ours/smtp-source %.2f, ours/smtplib %.2f\n",
            shape.name, bytes, ours, source, python, ours / source,
            python > 0 ? ours / python : 0.0);
        std::fflush(stdout);
    }
    std::printf("ratio_vs_smtp_source=%.2f,%.2f\n", ratios[0], ratios[1]);
    return 0;
}
