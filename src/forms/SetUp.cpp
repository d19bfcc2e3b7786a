#include "forms/SetUp.h"

#include "common/uGeneralCalcs.h"
#include "forms/GetText.h"
#include "forms/Main.h"
#include "forms/RecordEditing.h"
#include "forms/ui_SetUp.h"
#include "mail/MailSettings.h"
#include "mail/OAuthAccounts.h"
#include "mail/PasswordProtection.h"
#include "mail/ShownTexts.h"
#include "platform/dbui/DbCheckBox.h"
#include "platform/dbui/DbComboBox.h"
#include "platform/dbui/DbEdit.h"
#include "platform/net/RecipientText.h"
#include "platform/oauth/SystemBrowser.h"
#include "platform/ui/Application.h"
#include "platform/ui/HourglassCursor.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

TfrmSetUp* frmSetUp = nullptr;

namespace {

const char* const kTestSubject = "Orvessa Emailing Test Email";
const char* const kTestSenderName = "Orvessa Emailing Test Email";

// Pictures of the main window's image list.
constexpr int kCloseImage = 0;
constexpr int kSaveImage = 2;

// The designed size of the window.
const QSize kDesignedSize(382, 249);

QString smtpFailureText(const QString& prefix, const std::exception& e) {
    if (mail::IsSmtpTimeout(e)) return mail::Shown(mail::kSmtpTimeoutWarning);
    return prefix + mail::ShownKept(QString::fromUtf8(e.what()));
}

}  // namespace

TfrmSetUp::TfrmSetUp(db::Connection& con, const QVector<QIcon>& pictures,
                     std::function<bool()> checkInternet, QWidget* parent)
    : QDialog(parent),
      openBrowser(oauth::openInSystemBrowser),
      qrSetup(&con),
      checkInternet_(std::move(checkInternet)),
      form_(std::make_unique<Ui::TfrmSetUp>()),
      memory_{QStringLiteral("SetUp"), kDesignedSize, {}} {
    form_->setupUi(this);
    takeControls();
    qrSetup.addSqlLine("select * from tblSetup");
    qrSetup.afterPost = [this](db::Query& query) { qrSetupAfterPost(query); };

    buildToolBar(pictures);
    buildFields();
    memory_.restore(*this);
    showSignInForType();
}

TfrmSetUp::~TfrmSetUp() = default;

void TfrmSetUp::takeControls() {
    JvToolBar1 = form_->JvToolBar1;
    btnSave = form_->btnSave;
    ToolButton4 = form_->ToolButton4;
    Label1 = form_->Label1;
    txtSMTP = form_->txtSMTP;
    cbSSL = form_->cbSSL;
    Label2 = form_->Label2;
    txtPort = form_->txtPort;
    Label3 = form_->Label3;
    txtType = form_->txtType;
    Label4 = form_->Label4;
    txtAcct = form_->txtAcct;
    Label5 = form_->Label5;
    txtPwd = form_->txtPwd;
    Label6 = form_->Label6;
    txtEmaiLAddy = form_->txtEmaiLAddy;
    Button1 = form_->Button1;
    btnSignIn = form_->btnSignIn;
    btnSignOut = form_->btnSignOut;
    lblSignIn = form_->lblSignIn;
    txtSignInAddress = form_->txtSignInAddress;
    btnCancelSignIn = form_->btnCancelSignIn;
    cbAllowPlainPassword = form_->cbAllowPlainPassword;
}

void TfrmSetUp::buildToolBar(const QVector<QIcon>& pictures) {
    btnSave->setIcon(pictures.value(kSaveImage));
    ToolButton4->setIcon(pictures.value(kCloseImage));
    for (QAction* action : {btnSave, ToolButton4}) {
        if (QWidget* button = JvToolBar1->widgetForAction(action))
            button->setFocusPolicy(Qt::NoFocus);
    }
    connect(btnSave, &QAction::triggered, this,
            [this] { ui::runAsEvent([this] { btnSaveClick(); }); });
    connect(ToolButton4, &QAction::triggered, this,
            [this] { ui::runAsEvent([this] { ToolButton4Click(); }); });
}

// The secure-connection box reads right to left (its caption left of the box), so the left
// alignment SetUp.ui gives it mirrors to the right: the box stands under the edits' right edge.
void TfrmSetUp::buildFields() {
    // The stored type names are values of the record, the same in every language.
    txtType->addItems({"None", "Simple Login", mail::kOAuthMicrosoftType, mail::kOAuthGoogleType});
    for (auto [button, handler] : {std::pair{btnSignIn, &TfrmSetUp::btnSignInClick},
                                   std::pair{btnSignOut, &TfrmSetUp::btnSignOutClick},
                                   std::pair{btnCancelSignIn, &TfrmSetUp::btnCancelSignInClick}}) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { ui::runAsEvent([this, handler] { (this->*handler)(); }); });
    }
    btnCancelSignIn->hide();
    lblSignIn->hide();
    txtSignInAddress->hide();
    cbAllowPlainPassword->setChecked(mail::passwordWithoutEncryptionAllowed());
    connect(cbAllowPlainPassword, &QCheckBox::toggled, this,
            [](bool on) { mail::setPasswordWithoutEncryptionAllowed(on); });
    // Enter in an edit must not send a test message: the button is no default one.
    connect(Button1, &QPushButton::clicked, this,
            [this] { ui::runAsEvent([this] { Button1Click(); }); });

    txtSMTP->bind(&qrSetup, "SMTP");
    cbSSL->bind(&qrSetup, "SSL");
    txtPort->bind(&qrSetup, "Port");
    txtType->bind(&qrSetup, "Type");
    txtAcct->bind(&qrSetup, "Username");
    txtPwd->bind(&qrSetup, "Password");
    txtEmaiLAddy->bind(&qrSetup, "FromEmail");

    connect(txtType, &QComboBox::currentTextChanged, this, [this] { showSignInForType(); });
}

// The OAuth types sign in with a token kept in the keyring: the password is not used for
// them, so the sign-in buttons take its place. The consent to an unencrypted password
// concerns Simple Login only.
void TfrmSetUp::showSignInForType() {
    const QString type = txtType->currentText();
    const bool oauth = mail::oauthProviderOf(type).has_value();
    btnSignIn->setVisible(oauth);
    btnSignOut->setVisible(oauth && !signInCancel_);
    txtPwd->setVisible(!oauth);
    Label5->setVisible(!oauth);
    cbAllowPlainPassword->setVisible(type == QLatin1String("Simple Login"));
    // At once, not at the next event: the controls that appeared stand in their places, and
    // the window grows when they need more room than it has.
    layout()->activate();
    resize(size().expandedTo(sizeHint()));
}

std::optional<std::pair<mail::OAuthProvider, QString>> TfrmSetUp::signInAccount() {
    const std::optional<mail::OAuthProvider> provider =
        mail::oauthProviderOf(txtType->currentText());
    if (!provider) return std::nullopt;
    const QString account = txtAcct->text().trimmed();
    if (account.isEmpty()) {
        ui::showInformation(tr("Enter the account to sign in with under Username"));
        txtAcct->setFocus();
        return std::nullopt;
    }
    return std::pair{*provider, account};
}

void TfrmSetUp::btnSignInClick() {
    if (signInCancel_) return;  // one sign-in at a time
    const auto signIn = signInAccount();
    if (!signIn) return;
    const auto& [provider, account] = *signIn;
    oauth::SignInCancel cancel;
    signInCancel_ = &cancel;
    btnSignIn->setEnabled(false);
    btnSignOut->hide();
    btnCancelSignIn->show();
    try {
        try {
            mail::signInWithBrowser(
                provider, account,
                [this, provider](const QUrl& url) { return openSignInPage(provider, url); },
                [this](const QString& status) { showSignInStatus(status); }, &cancel);
        } catch (const oauth::NoBrowser&) {
            if (provider != mail::OAuthProvider::Microsoft) throw;
            // No browser on this machine: sign in with a code on another device.
            mail::signInWithDeviceCode(
                provider, account,
                [this](const oauth::DeviceCodePrompt& prompt) {
                    showSignInWait(tr("No web browser could be opened. Open this address on any "
                                      "device, enter the code %1 and sign in there:")
                                       .arg(prompt.userCode),
                                   prompt.verificationUri.toString());
                },
                [this](const QString& status) { showSignInStatus(status); }, &cancel);
        }
        endSignInWait();
        ui::showInformation(tr("%1 is signed in.").arg(account));
    } catch (const oauth::SignInCancelled&) {
        endSignInWait();
    } catch (const std::exception& e) {
        endSignInWait();
        ui::showWarning(tr("The sign-in did not succeed: ") +
                        mail::ShownKept(QString::fromUtf8(e.what())));
    }
}

// The line says what the sign-in waits for before the browser is asked, since the opener
// may take a moment. Without a browser, Microsoft's code on another device stands in;
// Google has none for mail, so its address is shown to be opened by hand.
bool TfrmSetUp::openSignInPage(mail::OAuthProvider provider, const QUrl& url) {
    showSignInWait(tr("Waiting for you to sign in in your web browser…"));
    if (openBrowser(url)) return true;
    if (provider == mail::OAuthProvider::Microsoft) return false;
    showSignInWait(tr("No web browser could be opened. Open this address in a browser on this "
                      "computer and sign in there:"),
                   url.toString(QUrl::FullyEncoded));
    return true;
}

void TfrmSetUp::showSignInWait(const QString& line, const QString& address) {
    signInWaitLine_ = line;
    lblSignIn->setText(line);
    txtSignInAddress->setText(address);
    txtSignInAddress->setCursorPosition(0);
    placeSignInWait();
}

// A provider that is slow to answer: said under what the sign-in waits for, which stays.
void TfrmSetUp::showSignInStatus(const QString& status) {
    lblSignIn->setText(signInWaitLine_ + QLatin1Char('\n') + status);
    placeSignInWait();
}

// The line takes the height its text needs, the address goes below it, and the window grows
// to hold both; it returns to its own size when the wait ends.
void TfrmSetUp::placeSignInWait() {
    if (lblSignIn->isHidden()) sizeBeforeWait_ = size();
    lblSignIn->show();
    txtSignInAddress->setVisible(!txtSignInAddress->text().isEmpty());
    layout()->activate();
    resize(size().expandedTo(sizeHint()));
}

void TfrmSetUp::endSignInWait() {
    signInCancel_ = nullptr;
    signInWaitLine_.clear();
    const bool waited = !lblSignIn->isHidden();
    lblSignIn->hide();
    lblSignIn->clear();
    txtSignInAddress->hide();
    txtSignInAddress->clear();
    btnCancelSignIn->hide();
    btnSignIn->setEnabled(true);
    showSignInForType();
    if (waited) {
        layout()->activate();
        resize(sizeBeforeWait_);
    }
}

void TfrmSetUp::btnCancelSignInClick() {
    if (signInCancel_) signInCancel_->cancel();
}

void TfrmSetUp::btnSignOutClick() {
    const auto signIn = signInAccount();
    if (!signIn) return;
    const auto& [provider, account] = *signIn;
    try {
        if (mail::signOut(provider, account))
            ui::showInformation(tr("The sign-in of %1 is removed.").arg(account));
        else
            ui::showInformation(tr("No sign-in of %1 is stored.").arg(account));
    } catch (const std::exception& e) {
        ui::showWarning(tr("The sign-out did not succeed: ") +
                        mail::ShownKept(QString::fromUtf8(e.what())));
    }
}

// Spontaneous events come from the window system, for instance on restoring a minimised window.
// Running FormShow for them would reopen the query in the middle of an edit.
void TfrmSetUp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) ui::runAsEvent([this] { FormShow(); });
}

void TfrmSetUp::FormShow() {
    OpenQuery(qrSetup);
    // The window always stands on a record: an empty table starts a new one.
    if (qrSetup.recordCount() == 0) qrSetup.append();
}

void TfrmSetUp::btnSaveClick() { SavePendingRecord(qrSetup, tr("Setup record saved")); }

void TfrmSetUp::qrSetupAfterPost(db::Query& query) { mail::RefreshMailSettingsFromSaved(query); }

void TfrmSetUp::ToolButton4Click() { close(); }

void TfrmSetUp::done(int result) {
    // A sign-in still waiting ends with the window; its handler returns before the window goes.
    btnCancelSignInClick();
    if (!closeQuestion_.mayClose([this] { return FormClose(); })) return;
    // The window's own size is kept, not the one a waiting sign-in lent it.
    if (!lblSignIn->isHidden()) resize(sizeBeforeWait_);
    memory_.remember(*this);
    QDialog::done(result);
}

bool TfrmSetUp::FormClose() { return SavePendingRecordOnClose(qrSetup); }

void TfrmSetUp::Button1Click() {
    if (!checkInternet_()) {
        ui::showInformation(tr("There is no active internet connection"));
        return;
    }
    if (txtSMTP->text().isEmpty()) {
        ui::showInformation(
            tr("Enter your email server settings\r(Check SMTP settings in Microsoft Outlook)"));
        txtSMTP->setFocus();
    }
    if (txtEmaiLAddy->text().isEmpty()) {
        ui::showInformation(tr("Enter the address to email from"));
        txtEmaiLAddy->setFocus();
    }
    const QString recipient = PromptForText(tr("Enter address to send test email to"));
    if (recipient.isEmpty()) return;
    if (!IsValidEmail(recipient)) {
        ui::showInformation(tr("The email address is not in the correct format"));
        return;
    }
    // The controls as they stand, saved or not; an indeterminate box counts as not ticked.
    SMTP.SetUpSmtpSession(txtSMTP->text(), txtType->currentText(),
                          cbSSL->checkState() == Qt::Checked, txtPort->text(), txtAcct->text(),
                          txtPwd->text());
    MailMessage.clear();
    MailMessage.setSubject(kTestSubject);
    // "Name <address>" sends from the address; the name stays the test message's own. A
    // text that is not one mailbox goes as typed, and the message refuses it with the reason.
    QString notOneMailbox;
    const std::optional<net::Mailbox> sender =
        net::parseMailbox(txtEmaiLAddy->text(), notOneMailbox);
    MailMessage.setFromAddress(sender ? sender->address : txtEmaiLAddy->text());
    MailMessage.setFromName(kTestSenderName);
    SendTestMessage(recipient);
}

// Connects, sends and disconnects. The hourglass shows from the connection until the
// sending is over; a failure's warning is shown while it still shows.
void TfrmSetUp::SendTestMessage(const QString& recipient) {
    std::optional<ui::HourglassCursor> hourglass;
    try {
        hourglass.emplace();
        SMTP.Connect();
        MailMessage.setRecipients(recipient);
        bool sent = false;
        try {
            SMTP.Send(MailMessage);
            sent = true;
        } catch (const std::exception& e) {
            ui::showWarning(smtpFailureText(
                tr("An exception has occured during the sending of the email: "), e));
        }
        hourglass.reset();
        if (sent) ui::showInformation(tr("The test email has been sent"));
    } catch (const std::exception& e) {
        ui::showWarning(smtpFailureText(tr("The test email could not be sent. Error: "), e));
    }
    if (SMTP.Connected()) SMTP.Disconnect();
    hourglass.reset();
}

// The main window must exist already: it supplies the connection, the pictures and the internet
// check, and becomes the parent.
void ShowSetUp() {
    ui::showModal(frmSetUp, [] {
        TfrmMain* main = frmMain;
        return std::make_unique<TfrmSetUp>(
            main->con, main->Img, [main] { return main->CheckInternetConnection(); }, main);
    });
}
