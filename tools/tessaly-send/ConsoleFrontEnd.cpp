#include "ConsoleFrontEnd.h"

#include "mail/InternetCheck.h"
#include "platform/net/IcmpEcho.h"

bool ConsoleFrontEnd::CheckInternetConnection() {
    // The same check as the window's: the echo host of the machine settings, read each time.
    mail::configureEchoClient(echo_);
    const bool reachable = mail::CheckInternetConnection(echo_);
    if (!reachable)
        toStderr(QString::fromLatin1(mail::kNoInternetWarning));
    return reachable;
}

void ConsoleFrontEnd::AddStatusLine(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ConsoleFrontEnd::toStderr(const QString& text) {
    // Boxes use a bare carriage return as line break; a terminal wants line feeds.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fputs(lines.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
