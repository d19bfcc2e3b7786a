#include "ConsoleFrontEnd.h"

#include "mail/InternetCheck.h"
#include "mail/SendRun.h"
#include "platform/net/IcmpEcho.h"

bool ConsoleFrontEnd::CheckInternetConnection() {
    // The same check as the window's: the echo host of the machine settings, read each time.
    mail::configureEchoClient(echo_);
    const bool reachable = mail::CheckInternetConnection(echo_);
    if (!reachable) toStderr(QString::fromLatin1(mail::kNoInternetWarning));
    return reachable;
}

void ConsoleFrontEnd::AddStatusLine(const QString& line) { toStdout(line); }

void ConsoleFrontEnd::toStdout(const QString& line) {
    std::fputs(VisibleText(line).toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ConsoleFrontEnd::toStderr(const QString& text) {
    // Boxes use a bare carriage return as line break; a terminal wants line feeds.
    std::fputs(VisibleText(text, true).toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void ConsoleFrontEnd::ShowRunReport(const SendRunReport& report) {
    const auto section = [](const char* title, const QList<RunClient>& clients) {
        toStdout(QStringLiteral("%1 (%2):").arg(QLatin1String(title)).arg(clients.size()));
        for (const RunClient& c : clients) toStdout(QStringLiteral("  ") + c.email);
    };
    section("Sent", report.sent);
    toStdout(QStringLiteral("Failed (%1):").arg(report.failed.size()));
    for (const FailedClient& f : report.failed)
        toStdout(QStringLiteral("  ") + f.client.email + QStringLiteral(" (") + f.reason +
                 QStringLiteral(")"));
    section("Unknown (the server may or may not have taken it)", report.unknown);
    section("Not tried", report.notTried);
}
