#include "forms/MessagePreview.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <vector>

namespace {

// Shows a message's HTML as a mail program does that loads nothing from elsewhere: a
// picture comes only from the message's own parts (cid: addresses), links are not followed.
class MessageBrowser : public QTextBrowser {
public:
    explicit MessageBrowser(QWidget* parent) : QTextBrowser(parent) {
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }
    void setMessage(const QString& html, const std::vector<net::InlinePicture>& pictures) {
        pictures_ = pictures;
        setHtml(html);
    }

    QVariant loadResource(int type, const QUrl& name) override {
        if (type != QTextDocument::ImageResource || name.scheme() != QLatin1String("cid"))
            return {};
        for (const net::InlinePicture& picture : pictures_)
            if (picture.contentId == name.path()) return QImage(picture.path);
        return {};
    }

private:
    std::vector<net::InlinePicture> pictures_;
};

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
    headers_ = headers;
    lblFrom = headerValue(this, "lblFrom");
    lblTo = headerValue(this, "lblTo");
    lblReplyTo = headerValue(this, "lblReplyTo");
    lblDate = headerValue(this, "lblDate");
    lblSubject = headerValue(this, "lblSubject");
    lblAttachments = headerValue(this, "lblAttachments");
    headers->addRow(QStringLiteral("From:"), lblFrom);
    headers->addRow(QStringLiteral("To:"), lblTo);
    headers->addRow(QStringLiteral("Reply-To:"), lblReplyTo);
    headers->setRowVisible(lblReplyTo, false);
    headers->addRow(QStringLiteral("Date:"), lblDate);
    headers->addRow(QStringLiteral("Subject:"), lblSubject);
    headers->addRow(QStringLiteral("Attachments:"), lblAttachments);
    tabBody = new QTabWidget(this);
    tabBody->setObjectName(QStringLiteral("tabBody"));
    brwPreview = new MessageBrowser(tabBody);
    brwPreview->setObjectName(QStringLiteral("brwPreview"));
    memPreview = new QPlainTextEdit(tabBody);
    memPreview->setObjectName(QStringLiteral("memPreview"));
    memPreview->setReadOnly(true);
    tabBody->addTab(brwPreview, QStringLiteral("Formatted"));
    tabBody->addTab(memPreview, QStringLiteral("Plain Text"));
    showPlainTextOnly(true);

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
    layout->addWidget(tabBody, 1);
    layout->addLayout(buttons);
    connect(btnPrevious, &QPushButton::clicked, this, &TfrmMessagePreview::previousClicked);
    connect(btnNext, &QPushButton::clicked, this, &TfrmMessagePreview::nextClicked);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmMessagePreview::showMessage(const mail::MessagePreview& message, int position, int count) {
    setWindowTitle(QStringLiteral("Message Preview: ") + message.to);
    lblFrom->setText(message.from);
    lblTo->setText(message.to);
    lblReplyTo->setText(message.replyTo);
    headers_->setRowVisible(lblReplyTo, !message.replyTo.isEmpty());
    lblDate->setText(QLocale().toString(message.date, QLocale::LongFormat));
    lblSubject->setText(message.subject);
    lblAttachments->setText(message.attachments.isEmpty()
                                ? QStringLiteral("none")
                                : message.attachments.join(QStringLiteral(", ")));
    memPreview->setPlainText(message.body);
    static_cast<MessageBrowser*>(brwPreview)->setMessage(message.html, message.pictures);
    showPlainTextOnly(message.html.isEmpty());
    lblPosition->setText(QStringLiteral("%1 of %2 ticked").arg(position).arg(count));
    btnPrevious->setEnabled(position > 1);
    btnNext->setEnabled(position < count);
}

void TfrmMessagePreview::showNothing() {
    setWindowTitle(QStringLiteral("Message Preview"));
    for (QLabel* label : {lblFrom, lblTo, lblReplyTo, lblDate, lblSubject, lblAttachments})
        label->clear();
    headers_->setRowVisible(lblReplyTo, false);
    showPlainTextOnly(true);
    memPreview->setPlainText(QStringLiteral("No client is ticked: nobody would get the message."));
    lblPosition->setText(QStringLiteral("0 of 0 ticked"));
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
    if (plainOnly)
        tabBody->setCurrentWidget(memPreview);
    else if (wasPlainOnly)
        tabBody->setCurrentWidget(brwPreview);
}
