#pragma once

#include "common/VisibleText.h"
#include "mail/Mailing.h"

#include <QString>
#include <cstdio>

namespace net {
class IcmpEcho;
}

// What the command line answers to a mailing's questions.
struct ConsoleAnswers {
    bool skipSent = true;      // leave out clients who already received the mailing
    bool skipUnknown = true;   // leave out clients who may have received it
    bool perAddress = true;    // one message per address shared by several clients
    bool newLog = false;       // start a new, empty log when the log is damaged
    bool allowEmpty = false;   // send to clients without a value for a placeholder
    bool skipMissing = false;  // leave out clients whose own attachment cannot be sent
    bool asTyped = false;      // send placeholder-shaped words that name nothing as typed
};

// A mailing on a terminal: status lines on stdout as they come (oldest first), the boxes'
// texts on stderr, the questions answered from the command line. The failures of a run that
// tried everyone are printed after the run, one "address (reason)" line each.
class ConsoleFrontEnd : public mail::MailingFrontEnd {
public:
    ConsoleFrontEnd(net::IcmpEcho& echo, const ConsoleAnswers& answers)
        : echo_(echo), answers_(answers) {}

    bool CheckInternetConnection() override;
    void Information(const QString& text) override { toStderr(text); }
    void Warning(const QString& text) override { toStderr(text); }
    void AddStatusLine(const QString& line) override;
    void ReportFailures(const QStringList& addresses, const QStringList& reasons) override;
    void ShowRunReport(const mail::SendRunReport& report) override;
    // The command line is the operator's go-ahead.
    bool ConfirmSend(const QString&) override { return true; }
    bool StartNewLog(const QString& problem) override;
    mail::MailingAnswer SkipEarlierDeliveries(const QString&) override;
    mail::MailingAnswer SkipPossibleDeliveries(const QString&) override;
    mail::MailingAnswer OneMessagePerAddress(const QString&) override;
    bool SendUnknownAsTyped(const QString& refusal, const QString&, const QStringList&) override;
    mail::MailingAnswer SendWithEmptyValues(const QString&, const QStringList& empty,
                                            const QStringList& clients) override;
    bool LeaveOutUnattachable(const QString&, const QStringList& clients) override;

    // The failures reported at the run's end, one line each.
    void PrintFailures() const;

    static void toStderr(const QString& text);
    // One line on stdout, with control characters made visible.
    static void toStdout(const QString& line);

private:
    net::IcmpEcho& echo_;
    ConsoleAnswers answers_;
    QStringList failedAddresses_;
    QStringList failedReasons_;
};
