// The send log's own cost per message, as a run pays it: for each client the "about to send"
// entry, committed before the message goes out, then its outcome, held back until the next
// commit. Times COUNT clients into a fresh log in FOLDER (the state folder's file system
// matters: each commit is a write to the log's WAL file) and prints microseconds per message.
//
// Usage: send_log_cost FOLDER [COUNT]

#include "mail/SendLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

double microsecondsPerMessage(const QString& path, int count) {
    mail::SendLog log(path);
    const mail::MailingKey key{QStringLiteral("/srv/clients.mdb"),
                               QStringLiteral("bench@example.com"), QStringLiteral("Benchmark"),
                               QString(64, QLatin1Char('0'))};
    QList<mail::LoggedClient> chosen;
    for (qint32 id = 1; id <= count; ++id)
        chosen.append({id, QStringLiteral("client%1@example.com").arg(id)});
    QElapsedTimer timer;
    timer.start();
    const qint64 mailing = log.beginMailing(key, QStringLiteral("127.0.0.1"),
                                            QStringLiteral("Dear [FULLNAME],"), {}, chosen);
    for (qint32 id = 1; id <= count; ++id) {
        const QString address = QStringLiteral("client%1@example.com").arg(id);
        const QString messageId = QStringLiteral("<%1.bench@example.com>").arg(id);
        log.aboutToSend(mailing, id, address, messageId);
        log.ended(mailing, id, address, mail::Outcome::Sent, QStringLiteral("250 2.0.0 Ok: queued"),
                  messageId);
    }
    log.flush();
    return double(timer.nsecsElapsed()) / 1e3 / count;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: send_log_cost FOLDER [COUNT]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    if (count <= 0) {
        std::fprintf(stderr, "send_log_cost: COUNT must be a positive number\n");
        return 2;
    }
    try {
        double fastest = 1e9;
        for (int run = 0; run < 3; ++run) {
            const QString path = QDir(folder).filePath(QStringLiteral("cost-%1.sqlite").arg(run));
            fastest = std::min(fastest, microsecondsPerMessage(path, count));
        }
        std::printf("send log: %.1f us per message (best of 3, %d messages)\n", fastest, count);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "send_log_cost: %s\n", e.what());
        return 1;
    }
    return 0;
}
