#include "forms/MessagePreview.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* headerValue(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);  // a subject or name is never read as markup
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

}  // namespace

TfrmMessagePreview::TfrmMessagePreview(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Message Preview"));
    resize(600, 460);
    auto* headers = new QFormLayout;
    lblFrom = headerValue(this, "lblFrom");
    lblTo = headerValue(this, "lblTo");
    lblDate = headerValue(this, "lblDate");
    lblSubject = headerValue(this, "lblSubject");
    lblAttachments = headerValue(this, "lblAttachments");
    headers->addRow(QStringLiteral("From:"), lblFrom);
    headers->addRow(QStringLiteral("To:"), lblTo);
    headers->addRow(QStringLiteral("Date:"), lblDate);
    headers->addRow(QStringLiteral("Subject:"), lblSubject);
    headers->addRow(QStringLiteral("Attachments:"), lblAttachments);
    memPreview = new QPlainTextEdit(this);
    memPreview->setObjectName(QStringLiteral("memPreview"));
    memPreview->setReadOnly(true);

    btnPrevious = new QPushButton(QStringLiteral("< Previous"), this);
    btnPrevious->setObjectName(QStringLiteral("btnPrevious"));
    btnNext = new QPushButton(QStringLiteral("Next >"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    lblPosition = new QLabel(this);
    lblPosition->setObjectName(QStringLiteral("lblPosition"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* button : {btnPrevious, btnNext, btnClose}) button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    buttons->addWidget(lblPosition, 1);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(headers);
    layout->addWidget(memPreview, 1);
    layout->addLayout(buttons);
    connect(btnPrevious, &QPushButton::clicked, this, &TfrmMessagePreview::previousClicked);
    connect(btnNext, &QPushButton::clicked, this, &TfrmMessagePreview::nextClicked);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmMessagePreview::showMessage(const MessagePreview& message, int position, int count) {
    setWindowTitle(QStringLiteral("Message Preview: ") + message.to);
    lblFrom->setText(message.from);
    lblTo->setText(message.to);
    lblDate->setText(QLocale().toString(message.date, QLocale::LongFormat));
    lblSubject->setText(message.subject);
    lblAttachments->setText(message.attachments.isEmpty()
                                ? QStringLiteral("none")
                                : message.attachments.join(QStringLiteral(", ")));
    memPreview->setPlainText(message.body);
    lblPosition->setText(QStringLiteral("%1 of %2 ticked").arg(position).arg(count));
    btnPrevious->setEnabled(position > 1);
    btnNext->setEnabled(position < count);
}

void TfrmMessagePreview::showNothing() {
    setWindowTitle(QStringLiteral("Message Preview"));
    for (QLabel* label : {lblFrom, lblTo, lblDate, lblSubject, lblAttachments}) label->clear();
    memPreview->setPlainText(QStringLiteral("No client is ticked: nobody would get the message."));
    lblPosition->setText(QStringLiteral("0 of 0 ticked"));
    btnPrevious->setEnabled(false);
    btnNext->setEnabled(false);
}
