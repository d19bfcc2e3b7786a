#pragma once

#include "mail/SmtpSession.h"
#include "platform/db/Query.h"
#include "platform/net/MailMessage.h"

#include <QDialog>

class DbCheckBox;
class DbComboBox;
class DbEdit;
class QAction;
class QLabel;
class QPushButton;
class QToolBar;

// The settings window: edits the one record of tblSetup through bound controls and sends
// a test message with whatever the controls show, saved or not. Saving refreshes the mail
// settings cache; closing with a pending record asks whether to save it.
class TfrmSetUp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetUp(QWidget* parent = nullptr);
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

    // "select * from tblSetup" over the main window's connection; the controls edit it.
    db::Query qrSetup;
    // The SMTP client with its secure transport, and the test message.
    mail::SmtpSession SMTP;
    net::MailMessage MailMessage;

    void btnSaveClick();
    void ToolButton4Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;  // runs FormShow
    void done(int result) override;              // every way of closing runs FormClose

private:
    void FormShow();
    void FormClose();
    void qrSetupAfterPost(db::Query& query);
    void SendTestMessage(const QString& recipient);

    void buildToolBar();
    void buildFields();
    bool closing_ = false;
};

// The settings window while it is open.
extern TfrmSetUp* frmSetUp;

// Opens the settings window modally and returns when it has closed.
void ShowSetUp();
