#pragma once

#include "common/VisibleText.h"
#include "mail/SendRunFrontEnd.h"

#include <QString>
#include <cstdio>

namespace net {
class IcmpEcho;
}

// The send run on a terminal: status lines on stdout as they come (oldest first), the
// boxes' texts on stderr. The question after a run with failures is answered No: the
// failures are printed after the run instead of in a report window.
class ConsoleFrontEnd : public SendRunFrontEnd {
public:
    explicit ConsoleFrontEnd(net::IcmpEcho& echo) : echo_(echo) {}

    bool CheckInternetConnection() override;
    void Information(const QString& text) override { toStderr(text); }
    void Warning(const QString& text) override { toStderr(text); }
    bool Confirm(const QString&) override { return false; }
    void ShowDetails() override {}
    void SetSendCommand(const QString&, bool) override {}
    void SetBusy(bool) override {}
    void AddStatusLine(const QString& line) override;
    void ShowFailedEmails(const QStringList&, const QStringList&) override {}
    void Progress(const SendRunProgress&) override {}
    void ShowRunReport(const SendRunReport& report) override;

    static void toStderr(const QString& text);
    // One line on stdout, with control characters made visible.
    static void toStdout(const QString& line);

private:
    net::IcmpEcho& echo_;
};
