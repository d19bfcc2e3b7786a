#pragma once

#include "forms/WindowMemory.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QIcon>
#include <QMainWindow>
#include <QVector>
#include <memory>

class QAction;
namespace Ui {
class TfrmMain;
}
class QMenu;
namespace mail {
struct MailingDraft;
}  // namespace mail

namespace net {
class IcmpEcho;
}

// The main window: a maximised frame with the menu bar from which every other window
// opens modally, laid out in Main.ui; its restored size is kept per user. It owns what the rest of
// the program shares: the database connection `con`, the picture list `Img`, the echo client
// `iClient` and the settings query `qrSetup`.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    TfrmMain();
    ~TfrmMain() override;

    db::Connection con;
    QVector<QIcon> Img;  // 72 entries; tool bars use 0, 2, 5, 6, 7 and 9
    std::unique_ptr<net::IcmpEcho> iClient;
    db::Query qrSetup;

    QMenu* File1 = nullptr;
    QAction* Setup1 = nullptr;
    QAction* History1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Clients1 = nullptr;
    QAction* ListClients1 = nullptr;
    QAction* ImportClients1 = nullptr;
    QAction* ExportClients1 = nullptr;
    QMenu* Email1 = nullptr;
    QAction* EmailClients1 = nullptr;

    // True when the echo host answers; shows the warning otherwise.
    bool CheckInternetConnection();

    // Menu handlers: "E&xit" ends the program, the others open their window.
    void Setup1Click();
    // "&History": the send history; from there a mailing can be finished in the composition
    // window, through the same settings gate as "E&mail Clients".
    void History1Click();
    void ListClients1Click();
    void ImportClients1Click();  // Clients > Import...: a CSV list into tblClients
    void ExportClients1Click();  // Clients > Export...: tblClients as a CSV list
    void EmailClients1Click();
    void Exit1Click();

protected:
    void showEvent(QShowEvent* event) override;    // runs FormShow once
    void closeEvent(QCloseEvent* event) override;  // runs FormClose

private:
    void OpenComposition(const mail::MailingDraft* draft);
    void FormShow();
    void FormClose();
    bool shownOnce_ = false;
    std::unique_ptr<Ui::TfrmMain> form_;
    WindowMemory memory_;
};

// The one main window while it exists.
extern TfrmMain* frmMain;
