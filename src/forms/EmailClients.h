#pragma once

#include "mail/RecipientListModel.h"
#include "mail/SendRunFrontEnd.h"
#include "mail/SmtpMailTransport.h"
#include "platform/db/Query.h"
#include "platform/ui/HourglassCursor.h"

#include <QDialog>
#include <QIcon>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class RecipientBar;
class QTabWidget;
class QTableView;
class QToolBar;
namespace db { class Connection; }

// The composition window: the mailing's fields, the recipient list, the body editor and
// the send run, with the run's progress in its status box.
class TfrmEmailClients : public QDialog, private SendRunFrontEnd {
    Q_OBJECT
public:
    // The window's query runs on `con`; its tool bar takes its pictures from `pictures`
    // (the main window's image list); `checkInternet` is the program's reachability check.
    TfrmEmailClients(db::Connection& con, const QVector<QIcon>& pictures,
                     std::function<bool()> checkInternet, QWidget* parent = nullptr);
    ~TfrmEmailClients() override;

    // Menu "&File" and the tool bar.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Sendemail1 = nullptr;
    QAction* InsertParameter1 = nullptr;
    QAction* Close1 = nullptr;
    QToolBar* JvToolBar1 = nullptr;
    QAction* btnNew = nullptr;
    QAction* btnDel = nullptr;
    QAction* ToolButton4 = nullptr;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;  // "Email Details"
    QWidget* TabSheet2 = nullptr;  // "Recipients"
    QWidget* TabSheet3 = nullptr;  // "Email Message"
    QLineEdit* dbeServer = nullptr;
    QLineEdit* dbeFrom = nullptr;
    QLineEdit* dbeSubject = nullptr;
    QLineEdit* dbeAttach = nullptr;
    QPushButton* Button3 = nullptr;
    QGroupBox* cxGroupBox1 = nullptr;
    QPlainTextEdit* dbeStatus = nullptr;
    QTableView* lst1 = nullptr;
    RecipientBar* RecipientBar1 = nullptr;  // find and tick commands over lst1
    QPlainTextEdit* Memo1 = nullptr;

    db::Query qrClients;
    RecipientListModel recipients;
    SmtpMailTransport SMTP;  // the SMTP client with its message object

    // The chosen attachment paths in the order chosen; dbeAttach shows them joined by ", ".
    QStringList AttachmentList;
    QVector<qint32> SelectedIds;

    void FormShow();
    void FormClose();
    void Sendemail1Click();
    void InsertParameter1Click();
    void Button3Click();
    void SMTPStatus(const QString& text);
    void FilterCheckedRecipients();
    static QString RemoveSpaces(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenuAndToolBar(const QVector<QIcon>& pictures);
    void buildDetailsTab();
    void buildRecipientsTab();
    void buildMessageTab();
    void fillRecipientList();

    // SendRunFrontEnd
    bool CheckInternetConnection() override;
    void Information(const QString& text) override;
    void Warning(const QString& text) override;
    bool Confirm(const QString& text) override;
    void ShowDetails() override;
    void SetSendCommand(const QString& caption, bool enabled) override;
    void SetBusy(bool busy) override;
    void AddStatusLine(const QString& line) override;
    void ShowFailedEmails(const QStringList& addresses, const QStringList& reasons) override;

    std::function<bool()> checkInternet_;
    std::optional<ui::HourglassCursor> hourglass_;
};

// Set while ShowEmailClients shows the window.
extern TfrmEmailClients* frmEmailClients;

// Opens the composition window modally on the main window's connection. An error while
// the window is created is swallowed without a message.
void ShowEmailClients();
