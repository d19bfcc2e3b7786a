#include "forms/ImportClients.h"

#include "common/TableCsvExport.h"
#include "forms/ui_ImportClients.h"
#include "mail/ShownTexts.h"
#include "platform/db/Connection.h"
#include "platform/jet/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/HourglassCursor.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalWindow.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

#include <stdexcept>

namespace {

const char* const kClientTable = "tblClients";
const char* const kFailedPrefix = "An exception has occured: ";
const char* const kCsvFilter =
    QT_TRANSLATE_NOOP("TfrmImportClients", "CSV files (*.csv *.txt);;All files (*)");
constexpr std::uint64_t kReadAtOnce = 1u << 20;  // bytes: about 30,000 rows
constexpr int kRowsPerTurn = 2000;

const struct {
    const char* caption;
    char delimiter;
} kDelimiters[] = {{QT_TRANSLATE_NOOP("TfrmImportClients", "Comma"), ','},
                   {QT_TRANSLATE_NOOP("TfrmImportClients", "Semicolon"), ';'},
                   {QT_TRANSLATE_NOOP("TfrmImportClients", "Tab"), '\t'}};

// The words before a failure's own text, as the record-editing windows say them.
QString failedText(const std::exception& failure) {
    return QCoreApplication::translate("RecordEditing", kFailedPrefix) +
           mail::ShownKept(QString::fromUtf8(failure.what()));
}

QString translated(const char* text) {
    return QCoreApplication::translate("TfrmImportClients", text);
}

const CsvEncoding kEncodings[] = {CsvEncoding::Utf8, CsvEncoding::Utf16LE, CsvEncoding::Utf16BE,
                                  CsvEncoding::Windows1252};

void writeWholeFile(const QString& path, const std::function<void(QSaveFile&)>& write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error((path + ": " + file.errorString()).toStdString());
    write(file);
    if (!file.commit()) throw std::runtime_error((path + ": " + file.errorString()).toStdString());
}

// The grids show rows whole, one per line, the last column taking the rest of the width.
// They are only read, so Tab leaves them for the next control instead of going from cell to
// cell.
void setUpRowsView(QTableView* view) {
    view->setTabKeyNavigation(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setStretchLastSection(true);
}

// A text longer than this is shown cut short in a grid, whole in its tool tip, so that one
// long name does not push the other columns out of sight.
constexpr int kShownCharacters = 40;

QString elided(const QString& text) {
    if (text.size() <= kShownCharacters) return text;
    return text.left(kShownCharacters - 1) + QChar(0x2026);
}

}  // namespace

// Rows of an import plan as a table: line, full name, address, outcome and reason.
class ImportRowsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const std::vector<ImportRow>* rows) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !rows_ ? 0 : int(rows_->size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 5;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
        const QString text =
            cellText((*rows_)[static_cast<std::size_t>(index.row())], index.column());
        // Names and addresses come from the list and may be of any length; the reason,
        // ours, is the last column and takes the rest of the width.
        const bool fromList = index.column() == 1 || index.column() == 2;
        if (role == Qt::ToolTipRole) {
            // The reason whole, wherever the column's width cuts it.
            if (index.column() == 4) return text.isEmpty() ? QVariant() : text;
            return fromList && text.size() > kShownCharacters ? text : QVariant();
        }
        return fromList ? elided(text) : text;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const captions[] = {QT_TRANSLATE_NOOP("ImportRowsModel", "Line"),
                                               QT_TRANSLATE_NOOP("ImportRowsModel", "Full Name"),
                                               QT_TRANSLATE_NOOP("ImportRowsModel", "Email"),
                                               QT_TRANSLATE_NOOP("ImportRowsModel", "Outcome"),
                                               QT_TRANSLATE_NOOP("ImportRowsModel", "Reason")};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 4)
            return {};
        return QCoreApplication::translate("ImportRowsModel", captions[section]);
    }

private:
    static QString cellText(const ImportRow& row, int column) {
        switch (column) {
        case 0: return QLocale().toString(row.line);
        case 1: return row.fullName;
        case 2: return row.email;
        case 3: return shownImportOutcome(row.outcome);
        default: return shownImportText(row.reason);
        }
    }

    const std::vector<ImportRow>* rows_ = nullptr;
};

TfrmImportClients* frmImportClients = nullptr;

ImportSource ImportSource::read(db::Connection& connection, const QString& listPath) {
    ImportSource source;
    source.list = inspectClientList(listPath);
    source.table = connection.database().table(kClientTable);
    source.existing = existingAddresses(connection.database(), source.table);
    return source;
}

TfrmImportClients::TfrmImportClients(db::Connection& connection, ImportSource source,
                                     QWidget* parent)
    : QDialog(parent),
      connection_(connection),
      source_(std::move(source)),
      form_(std::make_unique<Ui::TfrmImportClients>()),
      memory_{QStringLiteral("ImportClients"), QSize(760, 600), {}} {
    form_->setupUi(this);
    takeControls();
    connectControls();
    showMapping();
    planFromControls();
    // The kept widths win over the ones the first reading fitted to its rows.
    memory_.tables = {grdPreview->horizontalHeader(), grdNotTaken->horizontalHeader()};
    memory_.restore(*this);
}

TfrmImportClients::~TfrmImportClients() = default;

void TfrmImportClients::done(int result) {
    memory_.remember(*this);
    QDialog::done(result);
}

void TfrmImportClients::takeControls() {
    cbEncoding = form_->cbEncoding;
    cbDelimiter = form_->cbDelimiter;
    cbFullName = form_->cbFullName;
    cbFirstName = form_->cbFirstName;
    cbMiddleName = form_->cbMiddleName;
    cbLastName = form_->cbLastName;
    cbOrganisation = form_->cbOrganisation;
    cbEmail = form_->cbEmail;
    chkTakeDamaged = form_->chkTakeDamaged;
    lblCounts = form_->lblCounts;
    prgReading = form_->prgReading;
    btnStopReading = form_->btnStopReading;
    grdPreview = form_->grdPreview;
    grdNotTaken = form_->grdNotTaken;
    btnSaveReport = form_->btnSaveReport;
    btnImport = form_->btnImport;
    btnClose = form_->btnClose;

    form_->lblFile->setText(source_.list.path);
    for (const CsvEncoding encoding : kEncodings)
        cbEncoding->addItem(QString::fromLatin1(csvEncodingName(encoding)), int(encoding));
    for (const auto& d : kDelimiters) cbDelimiter->addItem(translated(d.caption), int(d.delimiter));
    prgReading->hide();
    btnStopReading->hide();
    previewRows_ = new ImportRowsModel(this);
    notTakenRows_ = new ImportRowsModel(this);
    for (QTableView* view : {grdPreview, grdNotTaken}) setUpRowsView(view);
    grdPreview->setModel(previewRows_);
    grdNotTaken->setModel(notTakenRows_);
    // Tab goes through the page tabs before the grid under them, as they are read.
    QWidget::setTabOrder(btnStopReading, form_->tabRows);
    QWidget::setTabOrder(form_->tabRows, form_->tabRows->tabBar());
    QWidget::setTabOrder(form_->tabRows->tabBar(), grdPreview);
}

void TfrmImportClients::connectControls() {
    connect(btnImport, &QPushButton::clicked, this,
            [this] { ui::runAsEvent([this] { btnImportClick(); }); });
    connect(btnSaveReport, &QPushButton::clicked, this,
            [this] { ui::runAsEvent([this] { btnSaveReportClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnStopReading, &QPushButton::clicked, this, [this] { stopReading(); });
    readTimer_ = new QTimer(this);
    readTimer_->setInterval(0);
    // A list that can no longer be read is said once, and the reading ends.
    connect(readTimer_, &QTimer::timeout, this, [this] {
        if (!ui::runAsEvent([this] { readSome(); })) stopReading();
    });
    for (QComboBox* combo : {cbEncoding, cbDelimiter})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (!updating_) ui::runAsEvent([this] { readList(); });
        });
    for (QComboBox* combo :
         {cbFullName, cbFirstName, cbMiddleName, cbLastName, cbOrganisation, cbEmail})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (!updating_) ui::runAsEvent([this] { planFromControls(); });
        });
    connect(chkTakeDamaged, &QCheckBox::toggled, this,
            [this] { ui::runAsEvent([this] { planFromControls(); }); });
}

void TfrmImportClients::readList() {
    source_.list =
        inspectClientList(source_.list.path, CsvEncoding(cbEncoding->currentData().toInt()),
                          char(cbDelimiter->currentData().toInt()));
    showMapping();
    planFromControls();
}

// Sets every control from the list as read: its encoding, delimiter and header.
void TfrmImportClients::showMapping() {
    updating_ = true;
    const ClientList& list = source_.list;
    cbEncoding->setCurrentIndex(cbEncoding->findData(int(list.encoding)));
    cbDelimiter->setCurrentIndex(cbDelimiter->findData(int(list.delimiter)));
    const ImportMapping guess = guessImportMapping(list.header);
    const struct {
        QComboBox* combo;
        int column;
    } columns[] = {{cbFullName, guess.fullName},         {cbFirstName, guess.firstName},
                   {cbMiddleName, guess.middleName},     {cbLastName, guess.lastName},
                   {cbOrganisation, guess.organisation}, {cbEmail, guess.email}};
    for (const auto& c : columns) {
        c.combo->clear();
        c.combo->addItem(tr("(none)"), -1);
        for (int i = 0; i < list.header.size(); ++i) c.combo->addItem(list.header[i], i);
        c.combo->setCurrentIndex(c.column + 1);
    }
    updating_ = false;
}

ImportSettings TfrmImportClients::chosenSettings() const {
    ImportSettings settings;
    settings.encoding = source_.list.encoding;
    settings.delimiter = source_.list.delimiter;
    settings.mapping.fullName = cbFullName->currentData().toInt();
    settings.mapping.firstName = cbFirstName->currentData().toInt();
    settings.mapping.middleName = cbMiddleName->currentData().toInt();
    settings.mapping.lastName = cbLastName->currentData().toInt();
    settings.mapping.organisation = cbOrganisation->currentData().toInt();
    settings.mapping.email = cbEmail->currentData().toInt();
    settings.maxLength = importMaxLength(source_.table);
    settings.takeDamaged = chkTakeDamaged->isChecked();
    return settings;
}

// While the list is read, only Stop reading and Close answer; the window stays alive.
void TfrmImportClients::setReading(bool reading) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             cbEncoding, cbDelimiter, cbFullName, cbFirstName, cbMiddleName, cbLastName,
             cbOrganisation, cbEmail, chkTakeDamaged, btnSaveReport, btnImport})
        control->setEnabled(!reading);
    prgReading->setVisible(reading);
    btnStopReading->setVisible(reading);
    if (reading) {
        prgReading->setValue(0);
        lblCounts->setText(tr("Reading the list..."));
    }
}

// A small list is read at once (before the window shows, when it opens). A larger one is
// read a few thousand rows per turn of the event loop, with its progress and Stop reading in
// view, so that the window stays alive; nothing can be imported until it is read whole.
void TfrmImportClients::planFromControls() {
    stopReading();
    const ImportSettings settings = chosenSettings();
    if (!settings.mapping.complete()) {
        showPlan();
        return;
    }
    planner_ = std::make_unique<ImportPlanner>(source_.list, settings, source_.existing);
    if (source_.list.size <= kReadAtOnce) {
        while (planner_->step(kRowsPerTurn)) {}
        finishReading();
        return;
    }
    setReading(true);
    readTimer_->start();
}

void TfrmImportClients::readSome() {
    if (!planner_) return;
    if (!planner_->step(kRowsPerTurn)) {
        finishReading();
        return;
    }
    const std::uint64_t size = std::max<std::uint64_t>(source_.list.size, 1);
    prgReading->setValue(int(std::min<std::uint64_t>(planner_->bytesRead() * 1000 / size, 1000)));
}

void TfrmImportClients::finishReading() {
    readTimer_->stop();
    plan_ = std::move(planner_->plan());
    planner_.reset();
    setReading(false);
    showPlan();
}

void TfrmImportClients::stopReading() {
    readTimer_->stop();
    const bool wasReading = planner_ != nullptr;
    planner_.reset();
    plan_ = ImportPlan();
    plan_.cancelled = wasReading;
    setReading(false);
    if (wasReading) showPlan();
}

void TfrmImportClients::showPlan() {
    previewRows_->setRows(&plan_.firstRows);
    notTakenRows_->setRows(&plan_.notTaken);
    // Texts are cut short in the grid, so the columns fit them; the reason takes the rest.
    grdPreview->resizeColumnsToContents();
    grdNotTaken->resizeColumnsToContents();
    QString counts;
    if (!chosenSettings().mapping.complete()) {
        counts = tr("Choose the columns that hold the name and the email address");
    } else if (plan_.cancelled) {
        counts = QStringLiteral(
            "Reading stopped: nothing is imported. Change a choice to read "
            "the list again");
    } else {
        counts = tr("New: %L1    Already present: %L2    Refused: %L3")
                     .arg(plan_.newCount)
                     .arg(plan_.presentCount)
                     .arg(plan_.refusedCount);
        if (plan_.emptyCount > 0) counts += tr("    Empty rows skipped: %L1").arg(plan_.emptyCount);
        if (plan_.damagedCount > 0)
            counts += tr("    Rows with unreadable characters: %L1").arg(plan_.damagedCount);
    }
    lblCounts->setText(counts);
    btnImport->setEnabled(!imported_ && !plan_.cancelled && plan_.newCount > 0);
}

void TfrmImportClients::btnImportClick() {
    try {
        ui::HourglassCursor hourglass;
        // The commit reads the addresses present anew, under its lock.
        source_.existing.clear();
        plan_ = commitImport(connection_.writer(), kClientTable, source_.list, chosenSettings());
    } catch (const std::exception& e) {
        source_.existing = existingAddresses(connection_.database(), source_.table);
        ui::showWarning(failedText(e));
        return;
    }
    imported_ = true;
    showPlan();
    ui::showInformation(tr("%L1 clients imported").arg(plan_.newCount));
}

void TfrmImportClients::btnSaveReportClick() {
    const QString path =
        ui::FileDialogs::saveFile(this, tr("Save the import report"), translated(kCsvFilter));
    if (path.isEmpty()) return;
    const std::string report = importReportCsv(plan_);
    writeWholeFile(path,
                   [&](QSaveFile& file) { file.write(report.data(), qint64(report.size())); });
}

void ShowImportClients(db::Connection& connection, QWidget* parent) {
    const QString path = ui::FileDialogs::openFile(
        parent, QCoreApplication::translate("TfrmImportClients", "Import clients from a CSV list"),
        translated(kCsvFilter));
    if (path.isEmpty()) return;
    // Read before the window opens, so that a list or table that cannot be read is reported.
    ImportSource source = ImportSource::read(connection, path);
    ui::showModal(frmImportClients, [&] {
        return std::make_unique<TfrmImportClients>(connection, std::move(source), parent);
    });
}

void ExportClients(db::Connection& connection, QWidget* parent) {
    const QString path = ui::FileDialogs::saveFile(
        parent, QCoreApplication::translate("TfrmImportClients", "Export clients to a CSV list"),
        translated(kCsvFilter), QStringLiteral("clients.csv"));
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
        ui::showWarning(failedText(e));
        return;
    }
    ui::showInformation(
        QCoreApplication::translate("TfrmImportClients", "Clients exported to %1").arg(path));
}
