#include "forms/EmailFailedShow.h"

#include "forms/ui_EmailFailedShow.h"
#include "platform/ui/ModalWindow.h"

#include <QPlainTextEdit>
#include <memory>

TfrmEmailFailedShow* frmEmailFailedShow = nullptr;

QStringList FailedEmailLines(const QStringList& addresses, const QStringList& reasons) {
    QStringList lines;
    for (int i = 0; i < addresses.size(); ++i) {
        if (!addresses[i].isEmpty())
            lines.append(addresses[i] + QStringLiteral(" (") + reasons.value(i) +
                         QStringLiteral(")"));
    }
    return lines;
}

TfrmEmailFailedShow::TfrmEmailFailedShow(const QStringList& addresses, const QStringList& reasons,
                                         QWidget* parent)
    : QDialog(parent),
      addresses_(addresses),
      reasons_(reasons),
      form_(std::make_unique<Ui::TfrmEmailFailedShow>()),
      memory_{QStringLiteral("EmailFailedShow"), QSize(450, 275), {}} {
    form_->setupUi(this);
    cList = form_->cList;
    memory_.restore(*this);
}

TfrmEmailFailedShow::~TfrmEmailFailedShow() = default;

void TfrmEmailFailedShow::done(int result) {
    memory_.remember(*this);
    QDialog::done(result);
}

void TfrmEmailFailedShow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmEmailFailedShow::FormShow() {
    cList->clear();
    const QStringList lines = FailedEmailLines(addresses_, reasons_);
    if (!lines.isEmpty()) cList->setPlainText(lines.join(QLatin1Char('\n')));
}

void ShowFailedEmails(const QStringList& addresses, const QStringList& reasons) {
    ui::showModal(frmEmailFailedShow,
                  [&] { return std::make_unique<TfrmEmailFailedShow>(addresses, reasons); });
}
