#include "forms/SetUp.h"

#include "common/uGeneralCalcs.h"
#include "forms/GetText.h"
#include "forms/Main.h"
#include "forms/RecordEditing.h"
#include "mail/MailSettings.h"
#include "mail/OAuthAccounts.h"
#include "mail/PasswordProtection.h"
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

// Default heights of the controls; the window fixes their left, top and width.
constexpr int kEditHeight = 21;
constexpr int kCheckBoxHeight = 17;

// The window's own size, and how much it grows while a sign-in waits, to show what for
// (and the address to copy, when there is one).
constexpr int kWindowWidth = 382;
constexpr int kWindowHeight = 249;
constexpr int kSignInLineHeight = 36;
constexpr int kSignInAddressHeight = 26;

QLabel* makeLabel(const QString& caption, QWidget* parent, int left, int top) {
    auto* label = new QLabel(caption, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

template <typename Control>
Control* place(Control* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(name);
    control->setGeometry(left, top, width, height);
    return control;
}

QString smtpFailureText(const char* prefix, const std::exception& e) {
    if (mail::IsSmtpTimeout(e)) return mail::kSmtpTimeoutWarning;
    return prefix + QString::fromUtf8(e.what());
}

}  // namespace

TfrmSetUp::TfrmSetUp(db::Connection& con, const QVector<QIcon>& pictures,
                     std::function<bool()> checkInternet, QWidget* parent)
    : QDialog(parent),
      openBrowser(oauth::openInSystemBrowser),
      qrSetup(&con),
      checkInternet_(std::move(checkInternet)) {
    setObjectName("frmSetUp");
    setWindowTitle("Setup");
    // The controls stand at fixed places: where Tahoma is missing, a narrow face keeps the
    // captions clear of the edits beside them.
    QFont tahoma("Tahoma", 8);
    tahoma.setFamilies({"Tahoma", "DejaVu Sans Condensed", "Liberation Sans Narrow"});
    setFont(tahoma);
    setFixedSize(kWindowWidth, kWindowHeight);

    qrSetup.addSqlLine("select * from tblSetup");
    qrSetup.afterPost = [this](db::Query& query) { qrSetupAfterPost(query); };

    buildToolBar(pictures);
    buildFields();
}

TfrmSetUp::~TfrmSetUp() = default;

void TfrmSetUp::buildToolBar(const QVector<QIcon>& pictures) {
    JvToolBar1 = new QToolBar(this);
    JvToolBar1->setObjectName("JvToolBar1");
    JvToolBar1->setGeometry(0, 0, 382, 29);
    JvToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    JvToolBar1->setMovable(false);
    JvToolBar1->setFocusPolicy(Qt::NoFocus);

    btnSave = JvToolBar1->addAction(pictures.value(kSaveImage), "Save Clients (F5)");
    btnSave->setObjectName("btnSave");
    ToolButton4 = JvToolBar1->addAction(pictures.value(kCloseImage), "Close");
    ToolButton4->setObjectName("ToolButton4");
    for (QAction* action : {btnSave, ToolButton4}) {
        if (QWidget* button = JvToolBar1->widgetForAction(action))
            button->setFocusPolicy(Qt::NoFocus);
    }
    connect(btnSave, &QAction::triggered, this,
            [this] { ui::runAsEvent([this] { btnSaveClick(); }); });
    connect(ToolButton4, &QAction::triggered, this,
            [this] { ui::runAsEvent([this] { ToolButton4Click(); }); });
}

void TfrmSetUp::buildFields() {
    txtSMTP = place(new DbEdit(this), "txtSMTP", 172, 38, 165, kEditHeight);
    Label1 = makeLabel("&Outgoing Mail Server (SMTP)", this, 28, 42);
    Label1->setBuddy(txtSMTP);

    cbSSL = place(new DbCheckBox(this), "cbSSL", 104, 62, 233, kCheckBoxHeight);
    cbSSL->setText("This server requires a secure connection");
    cbSSL->setLayoutDirection(Qt::RightToLeft);  // caption left of the box

    txtPort = place(new DbEdit(this), "txtPort", 173, 85, 72, kEditHeight);
    Label2 = makeLabel("Port", this, 28, 90);

    txtType = place(new DbComboBox(this), "txtType", 173, 108, 169, kEditHeight);
    txtType->addItems({"None", "Simple Login", mail::kOAuthMicrosoftType, mail::kOAuthGoogleType});
    Label3 = makeLabel("Type:", this, 28, 114);

    txtAcct = place(new DbEdit(this), "txtAcct", 173, 133, 180, kEditHeight);
    Label4 = makeLabel("Username", this, 28, 138);

    txtPwd = place(new DbEdit(this), "txtPwd", 173, 157, 180, kEditHeight);
    txtPwd->setEchoMode(QLineEdit::Password);
    Label5 = makeLabel("Password", this, 28, 162);

    btnSignIn = place(new QPushButton("Sign in…", this), "btnSignIn", 173, 155, 90, 25);
    btnSignOut = place(new QPushButton("Sign out", this), "btnSignOut", 268, 155, 85, 25);
    btnCancelSignIn = place(new QPushButton("Cancel", this), "btnCancelSignIn", 268, 155, 85, 25);
    btnCancelSignIn->hide();
    for (auto [button, handler] : {std::pair{btnSignIn, &TfrmSetUp::btnSignInClick},
                                   std::pair{btnSignOut, &TfrmSetUp::btnSignOutClick},
                                   std::pair{btnCancelSignIn, &TfrmSetUp::btnCancelSignInClick}}) {
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this,
                [this, handler] { ui::runAsEvent([this, handler] { (this->*handler)(); }); });
    }
    lblSignIn = place(new QLabel(this), "lblSignIn", 28, kWindowHeight, 326, 32);
    lblSignIn->setWordWrap(true);
    lblSignIn->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtSignInAddress =
        place(new QLineEdit(this), "txtSignInAddress", 28, kWindowHeight + 34, 326, kEditHeight);
    txtSignInAddress->setReadOnly(true);
    lblSignIn->hide();
    txtSignInAddress->hide();

    txtEmaiLAddy = place(new DbEdit(this), "txtEmaiLAddy", 172, 182, 180, kEditHeight);
    Label6 = makeLabel("From Email Address", this, 28, 185);

    buildPasswordConsent();

    Button1 = place(new QPushButton("Test Email Settings", this), "Button1", 226, 209, 127, 25);
    // Enter in an edit must not send a test message.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this,
            [this] { ui::runAsEvent([this] { Button1Click(); }); });

    txtSMTP->bind(&qrSetup, "SMTP");
    cbSSL->bind(&qrSetup, "SSL");
    txtPort->bind(&qrSetup, "Port");
    txtType->bind(&qrSetup, "Type");
    txtAcct->bind(&qrSetup, "Username");
    txtPwd->bind(&qrSetup, "Password");
    txtEmaiLAddy->bind(&qrSetup, "FromEmail");

    setTabOrder(txtSMTP, cbSSL);
    setTabOrder(cbSSL, txtPort);
    setTabOrder(txtPort, txtType);
    setTabOrder(txtType, txtAcct);
    setTabOrder(txtAcct, txtPwd);
    setTabOrder(txtPwd, btnSignIn);
    setTabOrder(btnSignIn, btnSignOut);
    setTabOrder(btnSignOut, btnCancelSignIn);
    setTabOrder(btnCancelSignIn, txtEmaiLAddy);
    setTabOrder(txtEmaiLAddy, cbAllowPlainPassword);
    setTabOrder(cbAllowPlainPassword, Button1);

    connect(txtType, &QComboBox::currentTextChanged, this, [this] { showSignInForType(); });
    showSignInForType();
}

// In the free corner left of the test button: the window's other controls keep their places.
void TfrmSetUp::buildPasswordConsent() {
    cbAllowPlainPassword = place(new QCheckBox(mail::kAllowUnencryptedPasswordCaption, this),
                                 "cbAllowPlainPassword", 4, 213, 220, kCheckBoxHeight);
    cbAllowPlainPassword->setToolTip(
        "Only for a server that offers no encryption: the password can then be read by anyone "
        "on the network. A server on this computer never needs it. Kept for you alone, as soon "
        "as it is ticked or unticked.");
    cbAllowPlainPassword->setChecked(mail::passwordWithoutEncryptionAllowed());
    connect(cbAllowPlainPassword, &QCheckBox::toggled, this,
            [](bool on) { mail::setPasswordWithoutEncryptionAllowed(on); });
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
}

std::optional<std::pair<mail::OAuthProvider, QString>> TfrmSetUp::signInAccount() {
    const std::optional<mail::OAuthProvider> provider =
        mail::oauthProviderOf(txtType->currentText());
    if (!provider) return std::nullopt;
    const QString account = txtAcct->text().trimmed();
    if (account.isEmpty()) {
        ui::showInformation("Enter the account to sign in with under Username");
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
                    showSignInWait(
                        QString("No web browser could be opened. Open this address on any "
                                "device, enter the code %1 and sign in there:")
                            .arg(prompt.userCode),
                        prompt.verificationUri.toString());
                },
                [this](const QString& status) { showSignInStatus(status); }, &cancel);
        }
        endSignInWait();
        ui::showInformation(QString("%1 is signed in.").arg(account));
    } catch (const oauth::SignInCancelled&) {
        endSignInWait();
    } catch (const std::exception& e) {
        endSignInWait();
        ui::showWarning(QString("The sign-in did not succeed: ") + QString::fromUtf8(e.what()));
    }
}

// The line says what the sign-in waits for before the browser is asked, since the opener
// may take a moment. Without a browser, Microsoft's code on another device stands in;
// Google has none for mail, so its address is shown to be opened by hand.
bool TfrmSetUp::openSignInPage(mail::OAuthProvider provider, const QUrl& url) {
    showSignInWait("Waiting for you to sign in in your web browser…");
    if (openBrowser(url)) return true;
    if (provider == mail::OAuthProvider::Microsoft) return false;
    showSignInWait(
        "No web browser could be opened. Open this address in a browser on this "
        "computer and sign in there:",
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
// to hold both.
void TfrmSetUp::placeSignInWait() {
    const int lineHeight =
        std::max(kSignInLineHeight - 4, lblSignIn->heightForWidth(lblSignIn->width()));
    lblSignIn->setFixedHeight(lineHeight);
    lblSignIn->show();
    int height = kWindowHeight + lineHeight + 4;
    const bool address = !txtSignInAddress->text().isEmpty();
    txtSignInAddress->move(txtSignInAddress->x(), height - 2);
    txtSignInAddress->setVisible(address);
    if (address) height += kSignInAddressHeight;
    setFixedSize(kWindowWidth, height);
}

void TfrmSetUp::endSignInWait() {
    signInCancel_ = nullptr;
    signInWaitLine_.clear();
    lblSignIn->hide();
    lblSignIn->clear();
    txtSignInAddress->hide();
    txtSignInAddress->clear();
    setFixedSize(kWindowWidth, kWindowHeight);
    btnCancelSignIn->hide();
    btnSignIn->setEnabled(true);
    showSignInForType();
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
            ui::showInformation(QString("The sign-in of %1 is removed.").arg(account));
        else
            ui::showInformation(QString("No sign-in of %1 is stored.").arg(account));
    } catch (const std::exception& e) {
        ui::showWarning(QString("The sign-out did not succeed: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmSetUp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) ui::runAsEvent([this] { FormShow(); });
}

void TfrmSetUp::FormShow() {
    OpenQuery(qrSetup);
    // The window always stands on a record: an empty table starts a new one.
    if (qrSetup.recordCount() == 0) qrSetup.append();
}

void TfrmSetUp::btnSaveClick() { SavePendingRecord(qrSetup, "Setup record saved"); }

void TfrmSetUp::qrSetupAfterPost(db::Query& query) { mail::RefreshMailSettingsFromSaved(query); }

void TfrmSetUp::ToolButton4Click() { close(); }

void TfrmSetUp::done(int result) {
    // A sign-in still waiting ends with the window; its handler returns before the window goes.
    btnCancelSignInClick();
    if (closeQuestion_.mayClose([this] { return FormClose(); })) QDialog::done(result);
}

bool TfrmSetUp::FormClose() { return SavePendingRecordOnClose(qrSetup); }

void TfrmSetUp::Button1Click() {
    if (!checkInternet_()) {
        ui::showInformation("There is no active internet connection");
        return;
    }
    if (txtSMTP->text().isEmpty()) {
        ui::showInformation(
            "Enter your email server settings\r(Check SMTP settings in Microsoft Outlook)");
        txtSMTP->setFocus();
    }
    if (txtEmaiLAddy->text().isEmpty()) {
        ui::showInformation("Enter the address to email from");
        txtEmaiLAddy->setFocus();
    }
    const QString recipient = PromptForText("Enter address to send test email to");
    if (recipient.isEmpty()) return;
    if (!IsValidEmail(recipient)) {
        ui::showInformation("The email address is not in the correct format");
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
            ui::showWarning(
                smtpFailureText("An exception has occured during the sending of the email: ", e));
        }
        hourglass.reset();
        if (sent) ui::showInformation("The test email has been sent");
    } catch (const std::exception& e) {
        ui::showWarning(smtpFailureText("The test email could not be sent. Error: ", e));
    }
    if (SMTP.Connected()) SMTP.Disconnect();
    hourglass.reset();
}

void ShowSetUp() {
    ui::showModal(frmSetUp, [] {
        TfrmMain* main = frmMain;
        return std::make_unique<TfrmSetUp>(
            main->con, main->Img, [main] { return main->CheckInternetConnection(); }, main);
    });
}
