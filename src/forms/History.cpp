#include "forms/History.h"

#include "common/CsvQt.h"

#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

TfrmHistory* frmHistory = nullptr;

namespace {

QString localTime(const QDateTime& utc) {
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QTableWidget* newGrid(QWidget* parent, const char* name, const QStringList& headers) {
    auto* grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void setRow(QTableWidget* grid, int row, const QStringList& cells) {
    for (int column = 0; column < cells.size(); ++column)
        grid->setItem(row, column, new QTableWidgetItem(cells[column]));
}

}  // namespace

QByteArray ClientsCsv(const QList<mail::AttemptEntry>& attempts) {
    // Written as the client export is: for spreadsheets, and never with a cell that a
    // spreadsheet would run (a server's reply is outside text).
    std::string csv(kUtf8ByteOrderMark);
    appendCsvRecord(csv, QStringList{QStringLiteral("Client ID"), QStringLiteral("Address"),
                                     QStringLiteral("Outcome"), QStringLiteral("Reply"),
                                     QStringLiteral("Message-ID"), QStringLiteral("Time")});
    for (const mail::AttemptEntry& a : attempts) {
        appendCsvRecord(
            csv, QStringList{QString::number(a.clientId), a.address, mail::OutcomeText(a.outcome),
                             a.reply, a.messageId, a.when.toString(Qt::ISODateWithMs)});
    }
    return QByteArray::fromStdString(csv);
}

TfrmHistory::TfrmHistory(const mail::SendLog& log, QWidget* parent) : QDialog(parent), log_(log) {
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("History"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(760, 560);

    grdMailings =
        newGrid(this, "grdMailings",
                {QStringLiteral("Date"), QStringLiteral("Subject"), QStringLiteral("Sent"),
                 QStringLiteral("Failed"), QStringLiteral("Unknown"), QStringLiteral("Not tried")});
    grdClients =
        newGrid(this, "grdClients",
                {QStringLiteral("Client ID"), QStringLiteral("Address"), QStringLiteral("Outcome"),
                 QStringLiteral("Reply"), QStringLiteral("Time")});
    btnTickThese = new QPushButton(QStringLiteral("Tick these in a new mailing"), this);
    btnTickThese->setObjectName(QStringLiteral("btnTickThese"));
    btnTickThese->setToolTip(
        QStringLiteral("Opens the mailing again with its not-tried clients ticked (and its "
                       "failed and unknown ones, when chosen)"));
    chkAlsoFailed = new QCheckBox(QStringLiteral("Also the failed and unknown"), this);
    chkAlsoFailed->setObjectName(QStringLiteral("chkAlsoFailed"));
    btnExport = new QPushButton(QStringLiteral("Export CSV..."), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnTickThese, btnExport, btnClose}) b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnTickThese);
    buttons->addWidget(chkAlsoFailed);
    buttons->addWidget(btnExport);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Mailings, newest first:"), this));
    layout->addWidget(grdMailings, 1);
    layout->addWidget(new QLabel(QStringLiteral("Clients of the chosen mailing:"), this));
    layout->addWidget(grdClients, 2);
    layout->addLayout(buttons);

    connect(btnTickThese, &QPushButton::clicked, this, [this] { TickTheseClick(); });
    connect(chkAlsoFailed, &QCheckBox::toggled, this, [this] { enableTickThese(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { ExportClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdMailings, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { showClientsOf(row); });

    mailings_ = log_.mailings(0);
    grdMailings->setRowCount(int(mailings_.size()));
    for (int row = 0; row < mailings_.size(); ++row) {
        const mail::MailingEntry& m = mailings_[row];
        setRow(
            grdMailings, row,
            {localTime(m.when), m.key.subject, QString::number(m.sent), QString::number(m.failed),
             QString::number(m.unknown), QString::number(m.notTried)});
    }
    grdMailings->resizeColumnsToContents();
    if (!mailings_.isEmpty())
        grdMailings->setCurrentCell(0, 0);
    else
        showClientsOf(-1);
}

qint64 TfrmHistory::currentMailing() const {
    const int row = grdMailings->currentRow();
    return row >= 0 && row < mailings_.size() ? mailings_[row].id : 0;
}

void TfrmHistory::showClientsOf(int mailingRow) {
    attempts_ = mailingRow >= 0 && mailingRow < mailings_.size()
                    ? log_.attempts(mailings_[mailingRow].id)
                    : QList<mail::AttemptEntry>{};
    grdClients->setRowCount(int(attempts_.size()));
    for (int row = 0; row < attempts_.size(); ++row) {
        const mail::AttemptEntry& a = attempts_[row];
        setRow(grdClients, row,
               {QString::number(a.clientId), a.address, mail::OutcomeText(a.outcome), a.reply,
                localTime(a.when)});
    }
    // Addresses and replies shown whole; Qt measures a bounded number of rows, so a long
    // list stays quick.
    grdClients->resizeColumnsToContents();
    enableTickThese();
    btnExport->setEnabled(!attempts_.isEmpty());
}

// Enabled when the mailing has clients to tick as chosen: not tried, or also failed and
// unknown.
void TfrmHistory::enableTickThese() {
    const bool alsoFailed = chkAlsoFailed->isChecked();
    btnTickThese->setEnabled(std::any_of(attempts_.begin(), attempts_.end(), [&](const auto& a) {
        return a.outcome == mail::Outcome::NotTried ||
               (alsoFailed && a.outcome != mail::Outcome::Sent);
    }));
}

void TfrmHistory::TickTheseClick() {
    if (currentMailing() == 0) return;
    draft = DraftToFinish(log_, currentMailing(), chkAlsoFailed->isChecked());
    accept();
}

void TfrmHistory::ExportClick() {
    if (attempts_.isEmpty()) return;
    const QString path = ui::FileDialogs::saveFile(this, QStringLiteral("Export the clients"),
                                                   QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty()) return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ClientsCsv(attempts_)) < 0 || !file.commit())
        ui::showWarning(QStringLiteral("The clients could not be written to %1: %2")
                            .arg(path, file.errorString()));
}

std::optional<MailingDraft> ShowHistory() {
    std::optional<MailingDraft> draft;
    try {
        const mail::SendLog log(mail::SendLog::DefaultPath());
        auto window = std::make_unique<TfrmHistory>(log);
        frmHistory = window.get();
        if (window->exec() == QDialog::Accepted) draft = window->draft;
    } catch (const mail::SendLogError& e) {
        ui::showWarning(QString::fromUtf8(e.what()));
    } catch (...) {
        // Swallowed without a message, as for every window this program opens.
    }
    frmHistory = nullptr;
    return draft;
}
