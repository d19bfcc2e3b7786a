#pragma once

#include "common/ClientImport.h"
#include "common/CsvText.h"
#include "forms/WindowMemory.h"
#include "platform/jet/TableDefinition.h"

#include <QDialog>
#include <QSet>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class ImportRowsModel;
namespace Ui {
class TfrmImportClients;
}
namespace db {
class Connection;
}

// What the import window works on, read before it opens: the list as first looked at, the
// client table's definition and the addresses already in it.
struct ImportSource {
    ClientList list;
    jet::TableDefinition table;
    AddressIndex existing;

    // Throws when the list or the table cannot be read.
    static ImportSource read(db::Connection& connection, const QString& listPath);
};

// Brings the clients of a CSV list into tblClients. The window reads the list, guesses the
// encoding, the delimiter and which columns hold the name and the address, and shows the
// first rows and what would become of every row before anything is written; each guess can
// be changed. Reading shows its progress and can be stopped. "Import" reads the list once
// more and writes every new client in one commit, checking the addresses present under the
// commit lock; the rows not taken can be saved as a CSV report. Laid out in ImportClients.ui;
// its size and column widths are kept per user.
class TfrmImportClients : public QDialog {
    Q_OBJECT
public:
    TfrmImportClients(db::Connection& connection, ImportSource source, QWidget* parent = nullptr);
    ~TfrmImportClients() override;

    QComboBox* cbEncoding = nullptr;
    QComboBox* cbDelimiter = nullptr;
    QComboBox* cbFullName = nullptr;
    QComboBox* cbFirstName = nullptr;
    QComboBox* cbMiddleName = nullptr;
    QComboBox* cbLastName = nullptr;
    QComboBox* cbOrganisation = nullptr;
    QComboBox* cbEmail = nullptr;
    QCheckBox* chkTakeDamaged = nullptr;  // take rows with bytes not in the encoding
    QLabel* lblCounts = nullptr;
    QProgressBar* prgReading = nullptr;
    QPushButton* btnStopReading = nullptr;
    QTableView* grdPreview = nullptr;   // the list's first rows and their outcome
    QTableView* grdNotTaken = nullptr;  // every row that would not become a client
    QPushButton* btnSaveReport = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnClose = nullptr;

    const ImportPlan& plan() const { return plan_; }

    void btnImportClick();
    void btnSaveReportClick();

protected:
    void done(int result) override;  // keeps the size and column widths

private:
    void takeControls();
    void connectControls();
    void readList();  // with the chosen encoding and delimiter; guesses the columns
    void showMapping();
    void planFromControls();  // the plan for the columns chosen
    void showPlan();
    void setReading(bool reading);
    void readSome();
    void finishReading();
    void stopReading();  // drops a reading under way
    ImportSettings chosenSettings() const;

    db::Connection& connection_;
    ImportSource source_;
    ImportPlan plan_;
    bool imported_ = false;
    bool updating_ = false;                   // controls are being set from a new reading
    std::unique_ptr<ImportPlanner> planner_;  // while the list is read
    QTimer* readTimer_ = nullptr;
    ImportRowsModel* previewRows_ = nullptr;
    ImportRowsModel* notTakenRows_ = nullptr;
    std::unique_ptr<Ui::TfrmImportClients> form_;
    WindowMemory memory_;
};

// The import window while it is open.
extern TfrmImportClients* frmImportClients;

// Asks for a CSV list and opens the import window over it; nothing when no list is chosen.
// Throws when the list or the client table cannot be read.
void ShowImportClients(db::Connection& connection, QWidget* parent);

// Asks for a file and writes every client into it as CSV for spreadsheets.
void ExportClients(db::Connection& connection, QWidget* parent);
