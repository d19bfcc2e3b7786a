#include "forms/MessagePreview.h"

#include "forms/MessageBrowser.h"
#include "forms/ui_MessagePreview.h"

#include <QFormLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>

TfrmMessagePreview::TfrmMessagePreview(QWidget* parent)
    : QDialog(parent),
      form_(std::make_unique<Ui::TfrmMessagePreview>()),
      memory_{QStringLiteral("MessagePreview"), QSize(600, 460), {}} {
    form_->setupUi(this);
    headers_ = form_->Headers;
    lblFrom = form_->lblFrom;
    lblTo = form_->lblTo;
    lblReplyTo = form_->lblReplyTo;
    lblDate = form_->lblDate;
    lblSubject = form_->lblSubject;
    lblAttachments = form_->lblAttachments;
    tabBody = form_->tabBody;
    brwPreview = form_->brwPreview;
    memPreview = form_->memPreview;
    btnPrevious = form_->btnPrevious;
    btnNext = form_->btnNext;
    lblPosition = form_->lblPosition;
    btnClose = form_->btnClose;
    headers_->setRowVisible(lblReplyTo, false);
    showPlainTextOnly(true);
    // The keys a browser of pages goes back and forth with, beside the buttons' own letters.
    addKey(btnPrevious, QKeySequence(Qt::ALT | Qt::Key_Left));
    addKey(btnNext, QKeySequence(Qt::ALT | Qt::Key_Right));
    connect(btnPrevious, &QPushButton::clicked, this, &TfrmMessagePreview::previousClicked);
    connect(btnNext, &QPushButton::clicked, this, &TfrmMessagePreview::nextClicked);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    memory_.restore(*this);
}

TfrmMessagePreview::~TfrmMessagePreview() {
    if (isVisible()) memory_.remember(*this);
}

void TfrmMessagePreview::done(int result) {
    memory_.remember(*this);
    QDialog::done(result);
}

// `key` clicks `button` while it is enabled, and its tool tip names the key.
void TfrmMessagePreview::addKey(QPushButton* button, const QKeySequence& key) {
    auto* shortcut = new QShortcut(key, this);
    connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
    button->setToolTip(button->toolTip() + QStringLiteral(" (") +
                       key.toString(QKeySequence::NativeText) + QStringLiteral(")"));
}

void TfrmMessagePreview::showMessage(const mail::MessagePreview& message, int position, int count) {
    setWindowTitle(tr("Message Preview: %1").arg(message.to));
    lblFrom->setText(message.from);
    lblTo->setText(message.to);
    lblReplyTo->setText(message.replyTo);
    headers_->setRowVisible(lblReplyTo, !message.replyTo.isEmpty());
    // When the message would be written, as the desktop's language writes a date and time;
    // the message's own Date header keeps the Internet format.
    lblDate->setText(QLocale().toString(message.date, QLocale::LongFormat));
    lblSubject->setText(message.subject);
    lblAttachments->setText(message.attachments.isEmpty()
                                ? tr("none")
                                : message.attachments.join(QStringLiteral(", ")));
    memPreview->setPlainText(message.body);
    static_cast<MessageBrowser*>(brwPreview)->setMessage(message.html, message.pictures);
    showPlainTextOnly(message.html.isEmpty());
    lblPosition->setText(tr("%L1 of %L2 ticked").arg(position).arg(count));
    btnPrevious->setEnabled(position > 1);
    btnNext->setEnabled(position < count);
}

void TfrmMessagePreview::showNothing() {
    setWindowTitle(tr("Message Preview"));
    for (QLabel* label : {lblFrom, lblTo, lblReplyTo, lblDate, lblSubject, lblAttachments})
        label->clear();
    headers_->setRowVisible(lblReplyTo, false);
    showPlainTextOnly(true);
    memPreview->setPlainText(tr("No client is ticked: nobody would get the message."));
    lblPosition->setText(tr("%L1 of %L2 ticked").arg(0).arg(0));
    btnPrevious->setEnabled(false);
    btnNext->setEnabled(false);
}

void TfrmMessagePreview::showProblem(const QString& problem) {
    showNothing();
    memPreview->setPlainText(problem);
}

// A plain-text message has one body: the tabs' bar is then hidden, and the plain text shown.
// A formatted one opens on its HTML; the tab chosen then stays while the message changes.
void TfrmMessagePreview::showPlainTextOnly(bool plainOnly) {
    const bool wasPlainOnly = !tabBody->isTabVisible(0);
    tabBody->setTabVisible(0, !plainOnly);
    tabBody->tabBar()->setVisible(!plainOnly);
    // The tab widget hands its focus to its bar: hidden, Tab must pass it by.
    tabBody->setFocusPolicy(plainOnly ? Qt::NoFocus : Qt::TabFocus);
    if (plainOnly)
        tabBody->setCurrentWidget(memPreview);
    else if (wasPlainOnly)
        tabBody->setCurrentWidget(brwPreview);
}
