#include "forms/ImportClients.h"

#include "common/TableCsvExport.h"
#include "platform/db/Connection.h"
#include "platform/jet/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/HourglassCursor.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalWindow.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const char* const kClientTable = "tblClients";
const char* const kFailedPrefix = "An exception has occured: ";
const char* const kCsvFilter = "CSV files (*.csv *.txt);;All files (*)";
constexpr int kPreviewRows = 20;

const struct {
    const char* caption;
    char delimiter;
} kDelimiters[] = {{"Comma", ','}, {"Semicolon", ';'}, {"Tab", '\t'}};

const CsvEncoding kEncodings[] = {CsvEncoding::Utf8, CsvEncoding::Utf16LE, CsvEncoding::Utf16BE,
                                  CsvEncoding::Windows1252};

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error((path + ": " + file.errorString()).toStdString());
    return file.readAll();
}

void writeWholeFile(const QString& path, const std::function<void(QSaveFile&)>& write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error((path + ": " + file.errorString()).toStdString());
    write(file);
    if (!file.commit()) throw std::runtime_error((path + ": " + file.errorString()).toStdString());
}

QTableView* newRowsView(QWidget* parent, const char* name) {
    auto* view = new QTableView(parent);
    view->setObjectName(QLatin1String(name));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

}  // namespace

// Rows of an import plan as a table: row number, full name, address, outcome and reason.
class ImportRowsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const ImportPlan* plan, QVector<int> rows) {
        beginResetModel();
        plan_ = plan;
        rows_ = std::move(rows);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 5;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        const ImportRow& row = plan_->rows[static_cast<std::size_t>(rows_[index.row()])];
        switch (index.column()) {
        case 0: return row.row;
        case 1: return row.fullName;
        case 2: return row.email;
        case 3: return importOutcomeText(row.outcome);
        default: return row.reason;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const captions[] = {"Row", "Full Name", "Email", "Outcome", "Reason"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 4)
            return {};
        return QString::fromLatin1(captions[section]);
    }

private:
    const ImportPlan* plan_ = nullptr;
    QVector<int> rows_;
};

TfrmImportClients* frmImportClients = nullptr;

ImportSource ImportSource::read(db::Connection& connection, const QString& listPath) {
    ImportSource source;
    source.listPath = listPath;
    source.bytes = readWholeFile(listPath);
    source.table = connection.database().table(kClientTable);
    source.existing = existingAddresses(connection.database(), source.table);
    return source;
}

TfrmImportClients::TfrmImportClients(db::Connection& connection, ImportSource source,
                                     QWidget* parent)
    : QDialog(parent), connection_(connection), source_(std::move(source)) {
    setObjectName(QStringLiteral("frmImportClients"));
    setWindowTitle(QStringLiteral("Import Clients"));
    buildControls();
    list_ = readCsv(source_.bytes);
    showMapping();
    planFromControls();
    resize(720, 520);
}

TfrmImportClients::~TfrmImportClients() = default;

void TfrmImportClients::buildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    form->addRow(QStringLiteral("File:"), new QLabel(source_.listPath, this));

    const auto addCombo = [&](QComboBox*& combo, const char* name, const QString& caption) {
        combo = new QComboBox(this);
        combo->setObjectName(QLatin1String(name));
        form->addRow(caption, combo);
    };
    addCombo(cbEncoding, "cbEncoding", QStringLiteral("Encoding:"));
    for (const CsvEncoding encoding : kEncodings)
        cbEncoding->addItem(csvEncodingName(encoding), int(encoding));
    addCombo(cbDelimiter, "cbDelimiter", QStringLiteral("Delimiter:"));
    for (const auto& d : kDelimiters)
        cbDelimiter->addItem(QString::fromLatin1(d.caption), int(d.delimiter));
    addCombo(cbFullName, "cbFullName", QStringLiteral("Full Name:"));
    addCombo(cbFirstName, "cbFirstName", QStringLiteral("First name:"));
    addCombo(cbLastName, "cbLastName", QStringLiteral("Last name:"));
    addCombo(cbEmail, "cbEmail", QStringLiteral("Email:"));

    lblCounts = new QLabel(this);
    lblCounts->setObjectName(QStringLiteral("lblCounts"));
    layout->addWidget(lblCounts);

    auto* tabs = new QTabWidget(this);
    grdPreview = newRowsView(tabs, "grdPreview");
    grdNotTaken = newRowsView(tabs, "grdNotTaken");
    previewRows_ = new ImportRowsModel(this);
    notTakenRows_ = new ImportRowsModel(this);
    grdPreview->setModel(previewRows_);
    grdNotTaken->setModel(notTakenRows_);
    tabs->addTab(grdPreview, QStringLiteral("First rows"));
    tabs->addTab(grdNotTaken, QStringLiteral("Rows not taken"));
    layout->addWidget(tabs, 1);

    auto* buttons = new QDialogButtonBox(this);
    btnSaveReport =
        buttons->addButton(QStringLiteral("Save report..."), QDialogButtonBox::ActionRole);
    btnImport = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
    btnClose = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    btnSaveReport->setObjectName(QStringLiteral("btnSaveReport"));
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Writing to the client table takes a click on Import: Enter pressed while a choice has
    // the focus goes to Close.
    btnClose->setDefault(true);
    layout->addWidget(buttons);

    connect(btnImport, &QPushButton::clicked, this,
            [this] { ui::runAsEvent([this] { btnImportClick(); }); });
    connect(btnSaveReport, &QPushButton::clicked, this,
            [this] { ui::runAsEvent([this] { btnSaveReportClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    for (QComboBox* combo : {cbEncoding, cbDelimiter})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (!updating_) ui::runAsEvent([this] { readList(); });
        });
    for (QComboBox* combo : {cbFullName, cbFirstName, cbLastName, cbEmail})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (!updating_) planFromControls();
        });
}

void TfrmImportClients::readList() {
    list_ = readCsv(source_.bytes, CsvEncoding(cbEncoding->currentData().toInt()),
                    char(cbDelimiter->currentData().toInt()));
    showMapping();
    planFromControls();
}

// Sets every control from the list as read: its encoding, delimiter and header.
void TfrmImportClients::showMapping() {
    updating_ = true;
    cbEncoding->setCurrentIndex(cbEncoding->findData(int(list_.encoding)));
    cbDelimiter->setCurrentIndex(cbDelimiter->findData(int(list_.delimiter)));
    const QStringList header = list_.records.empty() ? QStringList() : list_.records.front();
    const ImportMapping guess = guessImportMapping(header);
    const struct {
        QComboBox* combo;
        int column;
    } columns[] = {{cbFullName, guess.fullName},
                   {cbFirstName, guess.firstName},
                   {cbLastName, guess.lastName},
                   {cbEmail, guess.email}};
    for (const auto& c : columns) {
        c.combo->clear();
        c.combo->addItem(QStringLiteral("(none)"), -1);
        for (int i = 0; i < header.size(); ++i) c.combo->addItem(header[i], i);
        c.combo->setCurrentIndex(c.column + 1);
    }
    updating_ = false;
}

ImportMapping TfrmImportClients::chosenMapping() const {
    ImportMapping mapping;
    mapping.fullName = cbFullName->currentData().toInt();
    mapping.firstName = cbFirstName->currentData().toInt();
    mapping.lastName = cbLastName->currentData().toInt();
    mapping.email = cbEmail->currentData().toInt();
    return mapping;
}

void TfrmImportClients::planFromControls() {
    const ImportMapping mapping = chosenMapping();
    plan_ = mapping.complete() ? planImport(list_.records, mapping, source_.existing,
                                            importMaxLength(source_.table))
                               : ImportPlan();
    QVector<int> preview;
    QVector<int> notTaken;
    for (int i = 0; i < int(plan_.rows.size()); ++i) {
        if (i < kPreviewRows) preview.append(i);
        if (plan_.rows[static_cast<std::size_t>(i)].outcome != ImportOutcome::New)
            notTaken.append(i);
    }
    previewRows_->setRows(&plan_, std::move(preview));
    notTakenRows_->setRows(&plan_, std::move(notTaken));
    // Names and addresses shown whole; the reason takes the rest of the width.
    grdPreview->resizeColumnsToContents();
    grdNotTaken->resizeColumnsToContents();
    lblCounts->setText(
        mapping.complete()
            ? QStringLiteral("New: %1    Already present: %2    Refused: %3")
                  .arg(plan_.newCount)
                  .arg(plan_.presentCount)
                  .arg(plan_.refusedCount)
            : QStringLiteral("Choose the columns that hold the name and the email address"));
    btnImport->setEnabled(!imported_ && plan_.newCount > 0);
}

void TfrmImportClients::btnImportClick() {
    int written = 0;
    try {
        ui::HourglassCursor hourglass;
        written = commitImport(connection_.writer(), source_.table, plan_);
    } catch (const std::exception& e) {
        ui::showWarning(kFailedPrefix + QString::fromUtf8(e.what()));
        return;
    }
    imported_ = true;
    btnImport->setEnabled(false);
    ui::showInformation(QStringLiteral("%1 clients imported").arg(written));
}

void TfrmImportClients::btnSaveReportClick() {
    const QString path = ui::FileDialogs::saveFile(this, QStringLiteral("Save the import report"),
                                                   QString::fromLatin1(kCsvFilter));
    if (path.isEmpty()) return;
    const std::string report = importReportCsv(plan_);
    writeWholeFile(path,
                   [&](QSaveFile& file) { file.write(report.data(), qint64(report.size())); });
}

void ShowImportClients(db::Connection& connection, QWidget* parent) {
    const QString path = ui::FileDialogs::openFile(
        parent, QStringLiteral("Import clients from a CSV list"), QString::fromLatin1(kCsvFilter));
    if (path.isEmpty()) return;
    // Read before the window opens, so that a list or table that cannot be read is reported.
    ImportSource source = ImportSource::read(connection, path);
    ui::showModal(frmImportClients, [&] {
        return std::make_unique<TfrmImportClients>(connection, std::move(source), parent);
    });
}

void ExportClients(db::Connection& connection, QWidget* parent) {
    const QString path =
        ui::FileDialogs::saveFile(parent, QStringLiteral("Export clients to a CSV list"),
                                  QString::fromLatin1(kCsvFilter), QStringLiteral("clients.csv"));
    if (path.isEmpty()) return;
    try {
        ui::HourglassCursor hourglass;
        jet::Database& database = connection.database();
        const jet::TableDefinition table = database.table(kClientTable);
        writeWholeFile(path, [&](QSaveFile& file) {
            exportTableCsv(database, table, [&](std::string_view piece) {
                file.write(piece.data(), qint64(piece.size()));
            });
        });
    } catch (const std::exception& e) {
        ui::showWarning(kFailedPrefix + QString::fromUtf8(e.what()));
        return;
    }
    ui::showInformation(QStringLiteral("Clients exported to %1").arg(path));
}
