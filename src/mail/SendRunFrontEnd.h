#pragma once

#include <QString>
#include <QStringList>

namespace mail {

struct SendRunReport;

// Where a run stands, after each client.
struct SendRunProgress {
    int done = 0;   // clients tried so far
    int total = 0;  // clients ticked
    int sent = 0;
    int failed = 0;
    qint64 elapsedMs = 0;
    qint64 estimatedLeftMs = -1;  // -1 until a first client has been tried
};

// Where a send run shows what it does: the composition window, or the command-line sender.
class SendRunFrontEnd {
public:
    virtual ~SendRunFrontEnd() = default;

    // The reachability check; shows its own warning and answers false when the echo host
    // does not answer.
    virtual bool CheckInternetConnection() = 0;

    // Notices with an OK button.
    virtual void Information(const QString& text) = 0;
    virtual void Warning(const QString& text) = 0;
    // One status line, as it happens; the window puts the newest line on top.
    virtual void AddStatusLine(const QString& line) = 0;
    // The end of a run that tried every client and had failures: the failed addresses and
    // their reasons, as two parallel lists. The window offers its report; a terminal prints.
    virtual void ReportFailures(const QStringList& addresses, const QStringList& reasons) = 0;
    // After a run that ended early: who was sent the message, who failed and why, whose
    // message may or may not have arrived, and who was not tried.
    virtual void ShowRunReport(const SendRunReport& report) = 0;
};

// What a window shows besides: its tabs, its send command, its cursor and its progress bar.
class SendRunWindow {
public:
    virtual ~SendRunWindow() = default;
    // The tab with the status box comes to the front.
    virtual void ShowDetails() = 0;
    // Caption and enabled state of the send command.
    virtual void SetSendCommand(const QString& caption, bool enabled) = 0;
    // The hourglass cursor, on or off.
    virtual void SetBusy(bool busy) = 0;
    // The run's position, after each client.
    virtual void Progress(const SendRunProgress& progress) = 0;
};

}  // namespace mail
