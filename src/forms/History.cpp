#include "forms/History.h"

#include "common/CsvQt.h"
#include "forms/ui_History.h"
#include "mail/ShownTexts.h"

#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <algorithm>
#include <memory>

TfrmHistory* frmHistory = nullptr;

namespace {

QString localTime(const QDateTime& utc) {
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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

TfrmHistory::TfrmHistory(const mail::SendLog& log, QWidget* parent)
    : QDialog(parent),
      log_(log),
      form_(std::make_unique<Ui::TfrmHistory>()),
      memory_{QStringLiteral("History"), QSize(760, 560), {}} {
    form_->setupUi(this);
    grdMailings = form_->grdMailings;
    grdClients = form_->grdClients;
    btnTickThese = form_->btnTickThese;
    chkAlsoFailed = form_->chkAlsoFailed;
    btnExport = form_->btnExport;
    btnClose = form_->btnClose;
    memory_.tables = {grdMailings->horizontalHeader(), grdClients->horizontalHeader()};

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
        setRow(grdMailings, row,
               {localTime(m.when), m.key.subject, QLocale().toString(m.sent),
                QLocale().toString(m.failed), QLocale().toString(m.unknown),
                QLocale().toString(m.notTried)});
    }
    grdMailings->resizeColumnsToContents();
    memory_.restore(*this);
    if (!mailings_.isEmpty())
        grdMailings->setCurrentCell(0, 0);
    else
        showClientsOf(-1);
}

TfrmHistory::~TfrmHistory() = default;

void TfrmHistory::done(int result) {
    memory_.remember(*this);
    QDialog::done(result);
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
               {QString::number(a.clientId), a.address, mail::ShownOutcomeText(a.outcome),
                mail::ShownKept(a.reply), localTime(a.when)});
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
    draft = mail::DraftToFinish(log_, currentMailing(), chkAlsoFailed->isChecked());
    accept();
}

void TfrmHistory::ExportClick() {
    if (attempts_.isEmpty()) return;
    const QString path =
        ui::FileDialogs::saveFile(this, tr("Export the clients"), tr("CSV files (*.csv)"));
    if (path.isEmpty()) return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ClientsCsv(attempts_)) < 0 || !file.commit())
        ui::showWarning(
            tr("The clients could not be written to %1: %2").arg(path, file.errorString()));
}

std::optional<mail::MailingDraft> ShowHistory() {
    std::optional<mail::MailingDraft> draft;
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
