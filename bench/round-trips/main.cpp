// Round trips per message over a link with a 50 ms round trip (DelayProxy: 25 ms each way),
// 200 short messages on one connection:
//   - our client to the scripted peer offering PIPELINING and CHUNKING (goal: at most 1.2),
//   - our client to Postfix's smtp-sink, which offers PIPELINING only (goal: at most 2.2),
//   - the whole tessaly-send run, from the process's start to its end (database, send log,
//     reachability check, connection and greeting included), to the same two peers (goals:
//     at most 1.2 and 2.2),
//   - smtp-source -d (Postfix's own load generator, command by command) to smtp-sink, its
//     connection and greeting included.
// Round trips per message = elapsed time / (messages x round trip). The last line is
//   ratio_vs_smtp_source=<PIPELINING+CHUNKING>,<PIPELINING>,<tessaly-send P+C>,<tessaly-send P>
// (messages per second, ours over smtp-source's).
//
// usage: round_trips_bench TESSALY_SEND TESSALY_DB
#include "DelayProxy.h"
#include "SmtpPeers.h"
#include "platform/net/MailMessage.h"
#include "platform/net/SmtpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kMessages = 200;
constexpr int kOneWayDelayMs = 25;
constexpr double kRoundTripSeconds = 2 * kOneWayDelayMs / 1000.0;
const char* const kSource = "/usr/sbin/smtp-source";

void buildMessage(net::MailMessage& m) {
    m.clear();
    m.setContentType("Multipart/Alternative");
    m.setSubject("News for December");
    m.setFromAddress("sender@example.com");
    m.setFromName("sender@example.com");
    m.addTextPart("text/plain",
                  "Dear Ann Smith,\n\nplease find our news for December below.\n\nKind regards\n");
    m.setRecipients("client@example.org");
}

// Seconds for kMessages messages through a proxy in front of `port`, connection excluded.
double oursSeconds(int port) {
    DelayProxy proxy(port, kOneWayDelayMs);
    net::SmtpClient client;
    client.setHost("127.0.0.1");
    client.setPort(proxy.port());
    client.connect();
    net::MailMessage m;
    buildMessage(m);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kMessages; ++i) client.send(m);
    const double seconds = timer.nsecsElapsed() / 1e9;
    client.disconnect();
    return seconds;
}

// Seconds smtp-source takes for kMessages messages of `bytes` through a proxy in front of
// `port`, its connection and greeting included (about three round trips in all).
double sourceSeconds(int port, int bytes) {
    DelayProxy proxy(port, kOneWayDelayMs);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(kSource,
                  {"-d", "-s", "1", "-m", QString::number(kMessages), "-l", QString::number(bytes),
                   QStringLiteral("127.0.0.1:%1").arg(proxy.port())});
    process.waitForFinished(600000);
    return timer.nsecsElapsed() / 1e9;
}

bool runTool(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

// Seconds for a whole tessaly-send run of kMessages clients through a proxy in front of
// `port`: from the start of the process to its end, as a scheduled job meets it.
double tessalySendSeconds(const QString& send, const QString& tdb, int port) {
    DelayProxy proxy(port, kOneWayDelayMs);
    QTemporaryDir dir;
    const QString database = dir.filePath("clients.mdb");
    const QByteArray setup = QStringLiteral(R"({"SMTP":"127.0.0.1","Port":"%1","Type":"None",)"
                                            R"("FromEmail":"bench@example.com","SSL":0})")
                                 .arg(proxy.port())
                                 .toUtf8() +
                             '\n';
    if (!runTool(tdb, {"create", database}) ||
        !runTool(tdb, {"populate", database, QString::number(kMessages)}) ||
        !runTool(tdb, {"insert", database, "tblSetup"}, setup)) {
        std::printf("the benchmark's database could not be made\n");
        return -1;
    }
    QFile ini(dir.filePath("ORVESSA.ini"));
    QFile body(dir.filePath("body.txt"));
    if (!ini.open(QIODevice::WriteOnly) || !body.open(QIODevice::WriteOnly)) return -1;
    ini.write("[General]\nDBPath=" + database.toUtf8() + "\nEchoHost=127.0.0.1\n");
    ini.close();
    body.write("Dear [FULLNAME],\n\nplease find our news for December below.\n\nKind regards\n");
    body.close();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_DIRS", dir.path());
    env.insert("XDG_STATE_HOME", dir.filePath("state"));
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(send, {"--subject", "News for December", "--body-file", body.fileName()});
    process.waitForFinished(600000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (process.exitCode() != 0) {
        std::printf("tessaly-send failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    return seconds;
}

double roundTripsPerMessage(double seconds) { return seconds / (kMessages * kRoundTripSeconds); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!QFile::exists(kSource)) {
        std::printf("smtp-source missing (package postfix)\n");
        return 1;
    }
    if (argc < 3) {
        std::printf("usage: round_trips_bench TESSALY_SEND TESSALY_DB\n");
        return 1;
    }
    const QString send = QString::fromLocal8Bit(argv[1]);
    const QString tdb = QString::fromLocal8Bit(argv[2]);
    QString error;
    testpeers::SinkPeer sink;
    testpeers::ScriptedPeer chunking(
        R"({"replies": {"EHLO": "250-peer\n250-PIPELINING\n250 CHUNKING"}})");
    if (!sink.start(&error) || !chunking.start(&error)) {
        std::printf("a peer did not start: %s\n", qPrintable(error));
        return 1;
    }
    net::MailMessage m;
    buildMessage(m);
    const int bytes = static_cast<int>(m.render().size());

    const double chunked = oursSeconds(chunking.port());
    // The scripted peer counts the times it answered: one per round trip the client waited for.
    QStringList turns = chunking.turns();
    turns.removeAll("greeting");
    turns.removeAll("EHLO");
    turns.removeAll("QUIT");
    const double peerTurns = turns.size() / static_cast<double>(kMessages);
    const double pipelined = oursSeconds(sink.port());
    const double sendChunked = tessalySendSeconds(send, tdb, chunking.port());
    const double sendPipelined = tessalySendSeconds(send, tdb, sink.port());
    if (sendChunked < 0 || sendPipelined < 0) return 1;
    const double source = sourceSeconds(sink.port(), bytes);

    std::printf("%d messages of %d bytes, %d ms round trip\n", kMessages, bytes,
                2 * kOneWayDelayMs);
    std::printf(
        "ours, PIPELINING+CHUNKING (scripted peer): %.2f round trips/message (goal <= 1.2; peer "
        "counted %.2f), "
        "%.1f msg/s\n",
        roundTripsPerMessage(chunked), peerTurns, kMessages / chunked);
    std::printf(
        "ours, PIPELINING only (smtp-sink):         %.2f round trips/message (goal <= 2.2), %.1f "
        "msg/s\n",
        roundTripsPerMessage(pipelined), kMessages / pipelined);
    std::printf(
        "tessaly-send, whole run, PIPELINING+CHUNKING: %.2f round trips/message (goal <= 1.2), "
        "%.1f msg/s\n",
        roundTripsPerMessage(sendChunked), kMessages / sendChunked);
    std::printf(
        "tessaly-send, whole run, PIPELINING only:     %.2f round trips/message (goal <= 2.2), "
        "%.1f msg/s\n",
        roundTripsPerMessage(sendPipelined), kMessages / sendPipelined);
    std::printf("smtp-source -d to smtp-sink:               %.2f round trips/message, %.1f msg/s\n",
                roundTripsPerMessage(source), kMessages / source);
    std::printf("ratio_vs_smtp_source=%.2f,%.2f,%.2f,%.2f\n", source / chunked, source / pipelined,
                source / sendChunked, source / sendPipelined);
    return 0;
}
