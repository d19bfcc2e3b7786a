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

void ConsoleFrontEnd::ShowRunReport(const mail::SendRunReport& report) {
    const auto section = [](const char* title, const QList<mail::RunClient>& clients) {
        toStdout(QStringLiteral("%1 (%2):").arg(QLatin1String(title)).arg(clients.size()));
        for (const mail::RunClient& c : clients) toStdout(QStringLiteral("  ") + c.email);
    };
    section("Sent", report.sent);
    toStdout(QStringLiteral("Failed (%1):").arg(report.failed.size()));
    for (const mail::FailedClient& f : report.failed)
        toStdout(QStringLiteral("  ") + f.client.email + QStringLiteral(" (") + f.reason +
                 QStringLiteral(")"));
    section("Unknown (the server may or may not have taken it)", report.unknown);
    section("Not tried", report.notTried);
}

void ConsoleFrontEnd::ReportFailures(const QStringList& addresses, const QStringList& reasons) {
    failedAddresses_ = addresses;
    failedReasons_ = reasons;
}

void ConsoleFrontEnd::PrintFailures() const {
    for (int i = 0; i < failedAddresses_.size(); ++i) {
        const QString address =
            failedAddresses_[i].isEmpty() ? QStringLiteral("(no address)") : failedAddresses_[i];
        toStdout(address + QStringLiteral(" (") + failedReasons_.value(i) + QStringLiteral(")"));
    }
}

bool ConsoleFrontEnd::StartNewLog(const QString& problem) {
    if (answers_.newLog) return true;
    toStderr(QString::fromLatin1(mail::kNothingSentPrefix) + problem +
             QStringLiteral(". It is left as it is; --new-log starts a new, empty log (the "
                            "damaged one kept aside), after which earlier deliveries can no "
                            "longer be checked."));
    return false;
}

mail::MailingAnswer ConsoleFrontEnd::SkipEarlierDeliveries(const QString&) {
    return answers_.skipSent ? mail::MailingAnswer::Yes : mail::MailingAnswer::No;
}

mail::MailingAnswer ConsoleFrontEnd::SkipPossibleDeliveries(const QString&) {
    if (!answers_.skipUnknown) return mail::MailingAnswer::No;
    toStdout(
        QStringLiteral("Clients whose message may have arrived in an earlier run are left "
                       "out; --resend-unknown sends to them again."));
    return mail::MailingAnswer::Yes;
}

mail::MailingAnswer ConsoleFrontEnd::OneMessagePerAddress(const QString&) {
    return answers_.perAddress ? mail::MailingAnswer::Yes : mail::MailingAnswer::No;
}

namespace {

void listClients(const QStringList& clients) {
    for (const QString& client : clients) ConsoleFrontEnd::toStderr(QStringLiteral("  ") + client);
}

}  // namespace

bool ConsoleFrontEnd::SendUnknownAsTyped(const QString& refusal, const QString&,
                                         const QStringList&) {
    if (answers_.asTyped) return true;
    toStderr(refusal + QStringLiteral(" --as-typed sends such words as they are typed."));
    return false;
}

mail::MailingAnswer ConsoleFrontEnd::SendWithEmptyValues(const QString&, const QStringList& empty,
                                                         const QStringList& clients) {
    if (answers_.allowEmpty) return mail::MailingAnswer::Yes;
    toStderr(QStringLiteral("%1%2 ticked clients have no %3; --allow-empty sends to them with it "
                            "empty:")
                 .arg(QLatin1String(mail::kNothingSentPrefix))
                 .arg(clients.size())
                 .arg(empty.join(QStringLiteral(" or "))));
    listClients(clients);
    return mail::MailingAnswer::Cancel;
}

bool ConsoleFrontEnd::LeaveOutUnattachable(const QString&, const QStringList& clients) {
    toStderr(QStringLiteral("%1%2 ticked clients cannot be sent their own attachment%3:")
                 .arg(QLatin1String(answers_.skipMissing ? "" : mail::kNothingSentPrefix))
                 .arg(clients.size())
                 .arg(answers_.skipMissing ? QStringLiteral(" and are left out")
                                           : QStringLiteral("; --skip-missing leaves them out")));
    listClients(clients);
    return answers_.skipMissing;
}
