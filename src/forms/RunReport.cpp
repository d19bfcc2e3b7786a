#include "forms/RunReport.h"

#include "forms/ui_RunReport.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

QString linesOf(const QList<mail::RunClient>& clients) {
    QStringList lines;
    lines.reserve(clients.size());
    for (const mail::RunClient& c : clients) lines.append(c.email);
    return lines.join(QLatin1Char('\n'));
}

QString linesOf(const QList<mail::FailedClient>& failures) {
    QStringList lines;
    lines.reserve(failures.size());
    for (const mail::FailedClient& f : failures)
        lines.append(f.client.email + QStringLiteral(" (") + f.reason + QStringLiteral(")"));
    return lines.join(QLatin1Char('\n'));
}

void fill(QGroupBox* group, const QString& title, qsizetype count, QPlainTextEdit* box,
          const QString& text) {
    group->setTitle(QStringLiteral("%1 (%2)").arg(title).arg(count));
    box->setPlainText(text);
}

const char* const kContext = "TfrmRunReport";

QString translated(const char* text) { return QCoreApplication::translate(kContext, text); }

}  // namespace

QString RunEndText(mail::SendRunReport::End end) {
    switch (end) {
    case mail::SendRunReport::End::Stopped:
        return translated(QT_TRANSLATE_NOOP("TfrmRunReport", "Sending was stopped."));
    case mail::SendRunReport::End::QuotaReached:
        return translated(
            QT_TRANSLATE_NOOP("TfrmRunReport", "The server's sending quota ended the run."));
    case mail::SendRunReport::End::ReconnectFailed:
        return translated(QT_TRANSLATE_NOOP(
            "TfrmRunReport", "The connection to the server was lost and could not be remade."));
    case mail::SendRunReport::End::LoginRefused:
        return translated(QT_TRANSLATE_NOOP("TfrmRunReport",
                                            "The server refused the sign-in, so the run ended."));
    case mail::SendRunReport::End::SignInUnavailable:
        return translated(QT_TRANSLATE_NOOP(
            "TfrmRunReport", "A new sign-in token could not be had for now, so the run ended."));
    case mail::SendRunReport::End::Error:
        return translated(QT_TRANSLATE_NOOP("TfrmRunReport", "An error ended the run."));
    case mail::SendRunReport::End::Finished: break;
    }
    return translated(QT_TRANSLATE_NOOP("TfrmRunReport", "Every ticked client was tried."));
}

TfrmRunReport::TfrmRunReport(const mail::SendRunReport& report, QWidget* parent)
    : QDialog(parent),
      form_(std::make_unique<Ui::TfrmRunReport>()),
      memory_{QStringLiteral("RunReport"), QSize(640, 420), {}} {
    form_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    memSent = form_->memSent;
    memFailed = form_->memFailed;
    memUnknown = form_->memUnknown;
    memNotTried = form_->memNotTried;
    form_->lblEnd->setText(
        RunEndText(report.end) + QStringLiteral(" ") +
        tr("To send to the clients not yet mailed, choose \"Tick only the clients not yet "
           "mailed\" in the Recipients tab, then send again."));
    fill(form_->grpSent, tr("Sent"), report.sent.size(), memSent, linesOf(report.sent));
    fill(form_->grpFailed, tr("Failed"), report.failed.size(), memFailed, linesOf(report.failed));
    fill(form_->grpUnknown, tr("Unknown: the server may or may not have taken it"),
         report.unknown.size(), memUnknown, linesOf(report.unknown));
    fill(form_->grpNotTried, tr("Not tried"), report.notTried.size(), memNotTried,
         linesOf(report.notTried));
    memory_.restore(*this);
}

TfrmRunReport::~TfrmRunReport() = default;

void TfrmRunReport::done(int result) {
    memory_.remember(*this);
    QDialog::done(result);
}
