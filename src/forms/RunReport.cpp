#include "forms/RunReport.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QString linesOf(const QList<RunClient>& clients) {
    QStringList lines;
    lines.reserve(clients.size());
    for (const RunClient& c : clients) lines.append(c.email);
    return lines.join(QLatin1Char('\n'));
}

QString linesOf(const QList<FailedClient>& failures) {
    QStringList lines;
    lines.reserve(failures.size());
    for (const FailedClient& f : failures)
        lines.append(f.client.email + QStringLiteral(" (") + f.reason + QStringLiteral(")"));
    return lines.join(QLatin1Char('\n'));
}

QPlainTextEdit* listBox(QGridLayout* grid, int row, int column, const QString& title,
                        qsizetype count, const char* name, const QString& text) {
    auto* group = new QGroupBox(QStringLiteral("%1 (%2)").arg(title).arg(count));
    auto* box = new QPlainTextEdit(group);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setPlainText(text);
    auto* inside = new QVBoxLayout(group);
    inside->addWidget(box);
    grid->addWidget(group, row, column);
    return box;
}

}  // namespace

QString RunEndText(SendRunReport::End end) {
    switch (end) {
    case SendRunReport::End::Stopped: return QStringLiteral("Sending was stopped.");
    case SendRunReport::End::QuotaReached:
        return QStringLiteral("The server's sending quota ended the run.");
    case SendRunReport::End::ReconnectFailed:
        return QStringLiteral("The connection to the server was lost and could not be remade.");
    case SendRunReport::End::LoginRefused:
        return QStringLiteral("The server refused the sign-in, so the run ended.");
    case SendRunReport::End::Error: return QStringLiteral("An error ended the run.");
    case SendRunReport::End::Finished: break;
    }
    return QStringLiteral("Every ticked client was tried.");
}

TfrmRunReport::TfrmRunReport(const SendRunReport& report, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRunReport"));
    setWindowTitle(QStringLiteral("Sending Report"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 420);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(
        RunEndText(report.end) +
        QStringLiteral(" To send to the clients not yet mailed, choose \"Tick only the clients not "
                       "yet mailed\" in the Recipients tab, then send again."));
    heading->setObjectName(QStringLiteral("lblEnd"));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* grid = new QGridLayout;
    layout->addLayout(grid, 1);
    memSent = listBox(grid, 0, 0, QStringLiteral("Sent"), report.sent.size(), "memSent",
                      linesOf(report.sent));
    memFailed = listBox(grid, 0, 1, QStringLiteral("Failed"), report.failed.size(), "memFailed",
                        linesOf(report.failed));
    memUnknown =
        listBox(grid, 1, 0, QStringLiteral("Unknown: the server may or may not have taken it"),
                report.unknown.size(), "memUnknown", linesOf(report.unknown));
    memNotTried = listBox(grid, 1, 1, QStringLiteral("Not tried"), report.notTried.size(),
                          "memNotTried", linesOf(report.notTried));
}
