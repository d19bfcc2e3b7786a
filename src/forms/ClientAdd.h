#pragma once

#include "forms/WindowMemory.h"
#include "platform/db/Query.h"
#include "platform/ui/CloseQuestion.h"

#include <QDialog>
#include <QIcon>
#include <QVector>
#include <memory>

class DbGrid;
class DbGridModel;
class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolBar;
namespace db {
class Connection;
}
namespace Ui {
class TfrmClientAdd;
}

// The client window: every client of tblClients in a grid edited in place, with the
// number of clients in the status bar. A client is saved only with a full name and a
// plausible e-mail address; closing with a pending row asks whether to save it. Laid out in
// ClientAdd.ui; the window grows with its grid and keeps its size and column widths per user.
class TfrmClientAdd : public QDialog {
    Q_OBJECT
public:
    // The window's query runs on `con`; its tool bar takes its pictures from `pictures`
    // (the main window's image list).
    TfrmClientAdd(db::Connection& con, const QVector<QIcon>& pictures, QWidget* parent = nullptr);
    ~TfrmClientAdd() override;

    QToolBar* ToolBar1 = nullptr;
    QAction* btnNew = nullptr;
    QAction* btnSave = nullptr;
    QAction* btnDel = nullptr;
    QAction* ToolButton4 = nullptr;  // Close
    QLineEdit* edtFind = nullptr;    // Ctrl+F: finds a client by name or address
    DbGrid* DBGrid1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel = nullptr;  // the status bar's one panel

    // "select * from tblClients" over the connection; the grid edits it
    // through dsClients.
    db::Query qrClients;
    DbGridModel* dsClients = nullptr;

    void btnNewClick();
    void btnSaveClick();
    void btnDelClick();
    void ToolButton4Click();
    void DBGrid1KeyDown(QKeyEvent* event);

protected:
    void showEvent(QShowEvent* event) override;  // runs FormShow
    void done(int result) override;              // every way of closing runs FormClose
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    bool FormClose();  // false keeps the window open
    void qrClientsAfterOpen(db::Query& query);
    void qrClientsBeforePost(db::Query& query);
    // Shows why the row cannot be saved, puts the grid's cursor on `field` and stops the
    // save with the silent abort.
    [[noreturn]] void refuseRow(const QString& message, const QString& field);

    void buildToolBar(const QVector<QIcon>& pictures);
    void buildFindBox();
    // Moves to the first client after record `afterRecord` that the find box's text finds.
    void findClient(int afterRecord);
    void buildGrid();
    void buildStatusBar();
    std::unique_ptr<Ui::TfrmClientAdd> form_;
    WindowMemory memory_;
    ui::CloseQuestion closeQuestion_;
};

// The client window while it is open.
extern TfrmClientAdd* frmClientAdd;

// Opens the client window modally and returns when it has closed.
void ShowClientAdd();
