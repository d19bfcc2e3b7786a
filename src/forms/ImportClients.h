#pragma once

#include "common/ClientImport.h"
#include "common/CsvText.h"
#include "platform/jet/TableDefinition.h"

#include <QDialog>
#include <QSet>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class ImportRowsModel;
namespace db {
class Connection;
}

// What the import window works on, read before it opens: the list's bytes, the client
// table's definition and the addresses already in it.
struct ImportSource {
    QString listPath;
    QByteArray bytes;
    jet::TableDefinition table;
    QSet<QString> existing;

    // Throws when the list or the table cannot be read.
    static ImportSource read(db::Connection& connection, const QString& listPath);
};

// Brings the clients of a CSV list into tblClients. The window reads the list, guesses the
// encoding, the delimiter and which columns hold the name and the address, and shows the
// first rows and what would become of every row before anything is written; each guess can
// be changed. "Import" writes every new client in one commit; the rows not taken can be
// saved as a CSV report.
class TfrmImportClients : public QDialog {
    Q_OBJECT
public:
    TfrmImportClients(db::Connection& connection, ImportSource source, QWidget* parent = nullptr);
    ~TfrmImportClients() override;

    QComboBox* cbEncoding = nullptr;
    QComboBox* cbDelimiter = nullptr;
    QComboBox* cbFullName = nullptr;
    QComboBox* cbFirstName = nullptr;
    QComboBox* cbLastName = nullptr;
    QComboBox* cbEmail = nullptr;
    QLabel* lblCounts = nullptr;
    QTableView* grdPreview = nullptr;   // the list's first rows and their outcome
    QTableView* grdNotTaken = nullptr;  // every row that would not become a client
    QPushButton* btnSaveReport = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnClose = nullptr;

    const ImportPlan& plan() const { return plan_; }

    void btnImportClick();
    void btnSaveReportClick();

private:
    void buildControls();
    void readList();  // with the chosen encoding and delimiter; guesses the columns
    void showMapping();
    void planFromControls();  // the plan for the columns chosen
    ImportMapping chosenMapping() const;

    db::Connection& connection_;
    ImportSource source_;
    CsvTable list_;
    ImportPlan plan_;
    bool imported_ = false;
    bool updating_ = false;  // controls are being set from a new reading
    ImportRowsModel* previewRows_ = nullptr;
    ImportRowsModel* notTakenRows_ = nullptr;
};

// The import window while it is open.
extern TfrmImportClients* frmImportClients;

// Asks for a CSV list and opens the import window over it; nothing when no list is chosen.
// Throws when the list or the client table cannot be read.
void ShowImportClients(db::Connection& connection, QWidget* parent);

// Asks for a file and writes every client into it as CSV for spreadsheets.
void ExportClients(db::Connection& connection, QWidget* parent);
