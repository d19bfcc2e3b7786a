#include "forms/EmailFailedShow.h"

#include "platform/ui/ModalWindow.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>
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
    : QDialog(parent), addresses_(addresses), reasons_(reasons) {
    setObjectName(QStringLiteral("frmEmailFailedShow"));
    setWindowTitle(QStringLiteral("Failed Email Addresses"));
    resize(450, 275);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    cList = new QPlainTextEdit(this);
    cList->setObjectName(QStringLiteral("cList"));
    cList->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    cList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cList);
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
