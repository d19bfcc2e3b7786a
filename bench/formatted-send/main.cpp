// Formatted messages per second on one connection to Postfix's smtp-sink: the Markdown
// rendered once, then for each of 10,000 clients the placeholders filled in the plain text
// and the HTML and a 30 KB picture sent with it, as the send run builds them; against
// smtp-source (Postfix's own load generator) sending messages of the same size in the same
// run. The last line is
//   ratio_vs_smtp_source=<ratio>
#include "SmtpPeers.h"
#include "mail/FormattedBody.h"
#include "mail/MergeValues.h"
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

constexpr int kMessages = 10000;
const char* const kSource = "/usr/sbin/smtp-source";

const char* const kInvitation =
    "# Our spring evening\n\n"
    "Dear [FIRSTNAME],\n\n"
    "we would be glad to welcome **[FULLNAME]** of *[COMPANY]* on 12 April. "
    "The programme is on [our site](https://example.com/spring?client=[ID]).\n\n"
    "- Talks from 18:00\n- Dinner at 20:00\n- Music\n\n"
    "1. Reply by 1 April\n2. Bring a guest if you like\n\n"
    "![Our logo](logo.png)\n\n"
    "Kind regards,  \nThe team ([DATE])\n";

mail::MergeValues valuesFor(int client) {
    mail::MergeValues values;
    values.fullName = QStringLiteral("Ann Client%1 Smith").arg(client);
    values.date = QStringLiteral("04/03/2026");
    values.time = QStringLiteral("09:07:05");
    values.named = {{QStringLiteral("FIRSTNAME"), QStringLiteral("Ann")},
                    {QStringLiteral("LASTNAME"), QStringLiteral("Smith")},
                    {QStringLiteral("COMPANY"), QStringLiteral("Smith & Sons %1").arg(client)},
                    {QStringLiteral("ID"), QString::number(client)}};
    return values;
}

void prepare(net::MailMessage& m) {
    m.clear();
    m.setContentType("Multipart/Alternative");
    m.setSubject("Our spring evening");
    m.setFromAddress("sender@example.com");
    m.setFromName("sender@example.com");
}

// One client's message, as the run assembles it from the rendered body.
void fill(net::MailMessage& m, const mail::FormattedBody& body, int client) {
    const mail::MergeValues values = valuesFor(client);
    m.removeAllParts();
    m.addFormattedPart(body.plainText(values), body.html(values), body.pictures());
    m.setRecipients(QStringLiteral("client%1@example.org").arg(client));
}

double oursPerSecond(int port, const mail::FormattedBody& body) {
    net::SmtpClient client;
    client.setHost("127.0.0.1");
    client.setPort(port);
    client.connect();
    net::MailMessage m;
    prepare(m);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kMessages; ++i) {
        fill(m, body, i);
        client.send(m);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    client.disconnect();
    return kMessages / seconds;
}

double sourceSeconds(int port, int bytes) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(kSource, {"-d", "-s", "1", "-m", QString::number(kMessages), "-l",
                            QString::number(bytes), QStringLiteral("127.0.0.1:%1").arg(port)});
    process.waitForFinished(600000);
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!QFile::exists(kSource)) {
        std::printf("smtp-source missing (package postfix)\n");
        return 1;
    }
    QTemporaryDir dir;
    {
        QFile logo(dir.filePath("logo.png"));
        logo.open(QIODevice::WriteOnly);
        QByteArray bytes(30 * 1024, '\0');
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
        logo.write(bytes);
    }
    QElapsedTimer renderTimer;
    renderTimer.start();
    const mail::FormattedBody body =
        mail::FormattedBody::Render(QString::fromUtf8(kInvitation), dir.path());
    const double renderMs = renderTimer.nsecsElapsed() / 1e6;

    testpeers::SinkPeer sink;
    QString error;
    if (!sink.start(&error)) {
        std::printf("%s\n", qPrintable(error));
        return 1;
    }
    net::MailMessage m;
    prepare(m);
    fill(m, body, 0);
    const int bytes = static_cast<int>(net::smtpDataFromText(m.render()).size()) - 3;

    const double ours = oursPerSecond(sink.port(), body);
    const double source = kMessages / sourceSeconds(sink.port(), bytes);
    std::printf(
        "formatted %d bytes/message (rendered once in %.2f ms): ours %8.0f msg/s, "
        "smtp-source %8.0f msg/s; ours/smtp-source %.2f\n",
        bytes, renderMs, ours, source, ours / source);
    std::printf("ratio_vs_smtp_source=%.2f\n", ours / source);
    return 0;
}
