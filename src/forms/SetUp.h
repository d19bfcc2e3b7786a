#pragma once

#include "forms/WindowMemory.h"
#include "mail/OAuthAccounts.h"
#include "mail/SmtpSession.h"
#include "platform/db/Query.h"
#include "platform/net/MailMessage.h"
#include "platform/ui/CloseQuestion.h"

#include <QDialog>
#include <QIcon>
#include <QUrl>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Ui {
class TfrmSetUp;
}
class DbCheckBox;
class DbComboBox;
class DbEdit;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
namespace db {
class Connection;
}
namespace oauth {
class SignInCancel;
}

// The settings window: edits the one record of tblSetup through bound controls and sends
// a test message with whatever the controls show, saved or not. Saving refreshes the mail
// settings cache; closing with a pending record asks whether to save it. Laid out in SetUp.ui;
// its size is kept per user.
class TfrmSetUp : public QDialog {
    Q_OBJECT
public:
    // The window's query runs on `con`; its tool bar takes its pictures from `pictures`
    // (the main window's image list); `checkInternet` is the program's reachability check,
    // run before a test message.
    TfrmSetUp(db::Connection& con, const QVector<QIcon>& pictures,
              std::function<bool()> checkInternet, QWidget* parent = nullptr);
    ~TfrmSetUp() override;

    QToolBar* JvToolBar1 = nullptr;
    QAction* btnSave = nullptr;
    QAction* ToolButton4 = nullptr;  // Close
    QLabel* Label1 = nullptr;
    DbEdit* txtSMTP = nullptr;
    DbCheckBox* cbSSL = nullptr;
    QLabel* Label2 = nullptr;
    DbEdit* txtPort = nullptr;
    QLabel* Label3 = nullptr;
    DbComboBox* txtType = nullptr;
    QLabel* Label4 = nullptr;
    DbEdit* txtAcct = nullptr;
    QLabel* Label5 = nullptr;
    DbEdit* txtPwd = nullptr;
    QLabel* Label6 = nullptr;
    DbEdit* txtEmaiLAddy = nullptr;
    QPushButton* Button1 = nullptr;  // Test Email Settings
    // Shown instead of the password for the OAuth types: signs the account in, and removes
    // its stored sign-in.
    QPushButton* btnSignIn = nullptr;
    QPushButton* btnSignOut = nullptr;
    // While a sign-in waits, below the fields: what it waits for, the address to open when
    // no browser took it (selectable, to copy), and Cancel in Sign out's place.
    QLabel* lblSignIn = nullptr;
    QLineEdit* txtSignInAddress = nullptr;
    QPushButton* btnCancelSignIn = nullptr;
    // Shown for Simple Login: the person's own, per-user consent to send the password over a
    // connection that is not encrypted. Not part of the record: stored as soon as it changes.
    QCheckBox* cbAllowPlainPassword = nullptr;

    // Opens the provider's sign-in page in the person's browser (the desktop's default);
    // false when no browser took it.
    std::function<bool(const QUrl&)> openBrowser;

    // "select * from tblSetup" over the connection; the controls edit it.
    db::Query qrSetup;
    // The SMTP client with its secure transport, and the test message.
    mail::SmtpSession SMTP;
    net::MailMessage MailMessage;

    void btnSaveClick();
    void ToolButton4Click();
    void Button1Click();
    void btnSignInClick();
    void btnSignOutClick();
    void btnCancelSignInClick();

protected:
    void showEvent(QShowEvent* event) override;  // runs FormShow
    void done(int result) override;              // every way of closing runs FormClose

private:
    void FormShow();
    bool FormClose();  // false keeps the window open
    void qrSetupAfterPost(db::Query& query);
    void SendTestMessage(const QString& recipient);

    void takeControls();
    void buildToolBar(const QVector<QIcon>& pictures);
    void buildFields();
    void showSignInForType();
    // The provider of the chosen type and the account, or none after saying what is missing.
    std::optional<std::pair<mail::OAuthProvider, QString>> signInAccount();
    bool openSignInPage(mail::OAuthProvider provider, const QUrl& url);
    void showSignInWait(const QString& line, const QString& address = {});
    void showSignInStatus(const QString& status);
    void placeSignInWait();
    void endSignInWait();
    // Set while a sign-in runs; Cancel and closing the window end it.
    oauth::SignInCancel* signInCancel_ = nullptr;
    QString signInWaitLine_;
    QSize sizeBeforeWait_;
    std::function<bool()> checkInternet_;
    ui::CloseQuestion closeQuestion_;
    std::unique_ptr<Ui::TfrmSetUp> form_;
    WindowMemory memory_;
};

// The settings window while it is open.
extern TfrmSetUp* frmSetUp;

// Opens the settings window modally and returns when it has closed.
void ShowSetUp();
