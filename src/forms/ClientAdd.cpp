#include "forms/ClientAdd.h"

#include "common/ClientChecks.h"
#include "common/RecordFind.h"
#include "common/uGeneralCalcs.h"
#include "forms/Main.h"
#include "forms/RecordEditing.h"
#include "forms/ui_ClientAdd.h"
#include "platform/dbui/DbGrid.h"
#include "platform/dbui/DbGridModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/SilentAbort.h"

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>
#include <QShowEvent>
#include <algorithm>
#include <exception>
#include <memory>

TfrmClientAdd* frmClientAdd = nullptr;

namespace {

const char* const kFullName = "FullName";
const char* const kEmail = "Email";

// Pictures of the main window's image list.
constexpr int kCloseImage = 0;
constexpr int kSaveImage = 2;
constexpr int kNewImage = 5;
constexpr int kDeleteImage = 6;

const QSize kClientSize(515, 328);
constexpr int kColumnWidth = 200;

}  // namespace

TfrmClientAdd::TfrmClientAdd(db::Connection& con, const QVector<QIcon>& pictures, QWidget* parent)
    : QDialog(parent), qrClients(&con), form_(std::make_unique<Ui::TfrmClientAdd>()) {
    form_->setupUi(this);
    ToolBar1 = form_->ToolBar1;
    DBGrid1 = form_->DBGrid1;
    StatusBar1 = form_->StatusBar1;
    StatusPanel = form_->StatusPanel;
    edtFind = form_->edtFind;

    qrClients.setObjectName("qrClients");
    qrClients.addSqlLine("select * from tblClients");
    qrClients.afterOpen = [this](db::Query& query) { qrClientsAfterOpen(query); };
    qrClients.afterPost = [this](db::Query& query) { qrClientsAfterOpen(query); };
    qrClients.afterDelete = [this](db::Query& query) { qrClientsAfterOpen(query); };
    qrClients.beforePost = [this](db::Query& query) { qrClientsBeforePost(query); };

    buildToolBar(pictures);
    buildGrid();
    buildStatusBar();
    memory_ = {QStringLiteral("ClientAdd"), kClientSize, {DBGrid1->horizontalHeader()}};
    memory_.restore(*this);
}

TfrmClientAdd::~TfrmClientAdd() = default;

void TfrmClientAdd::buildToolBar(const QVector<QIcon>& pictures) {
    const struct {
        QAction*& action;
        QAction* formAction;
        int picture;
        void (TfrmClientAdd::*handler)();
    } buttons[] = {
        {btnNew, form_->btnNew, kNewImage, &TfrmClientAdd::btnNewClick},
        {btnSave, form_->btnSave, kSaveImage, &TfrmClientAdd::btnSaveClick},
        {btnDel, form_->btnDel, kDeleteImage, &TfrmClientAdd::btnDelClick},
        {ToolButton4, form_->ToolButton4, kCloseImage, &TfrmClientAdd::ToolButton4Click},
    };
    for (const auto& button : buttons) {
        button.action = button.formAction;
        button.action->setIcon(pictures.value(button.picture));
        // The buttons are clicked, or reached by their keys in the grid; Tab stays in the grid.
        if (QWidget* widget = ToolBar1->widgetForAction(button.action))
            widget->setFocusPolicy(Qt::NoFocus);
        const auto handler = button.handler;
        connect(button.action, &QAction::triggered, this,
                [this, handler] { ui::runAsEvent([this, handler] { (this->*handler)(); }); });
    }
    buildFindBox();
}

// The find box at the end of the tool bar: typing goes to the first client from the
// current one on whose name or address holds the text, Enter to the next one.
void TfrmClientAdd::buildFindBox() {
    ToolBar1->addWidget(edtFind);
    // The placeholder is the box's only label: it must show whole, in any language and font.
    const int placeholderWidth =
        edtFind->fontMetrics().horizontalAdvance(edtFind->placeholderText()) +
        edtFind->fontMetrics().averageCharWidth() * 6;  // the frame, margins and clear button
    edtFind->setMinimumWidth(std::max(edtFind->sizeHint().width(), placeholderWidth));
    auto* findShortcut = new QShortcut(QKeySequence::Find, this);
    connect(findShortcut, &QShortcut::activated, edtFind, [this] {
        edtFind->setFocus(Qt::ShortcutFocusReason);
        edtFind->selectAll();
    });
    connect(edtFind, &QLineEdit::textEdited, this,
            [this] { ui::runAsEvent([this] { findClient(qrClients.recordNumber() - 1); }); });
    connect(edtFind, &QLineEdit::returnPressed, this,
            [this] { ui::runAsEvent([this] { findClient(qrClients.recordNumber()); }); });
}

void TfrmClientAdd::findClient(int afterRecord) {
    if (!qrClients.isOpen()) return;
    const int found =
        FindNextRecord(qrClients, {kFullName, kEmail}, edtFind->text(), std::max(afterRecord, 0));
    if (found > 0 && found != qrClients.recordNumber()) qrClients.moveTo(found);
}

void TfrmClientAdd::buildGrid() {
    QHeaderView* titles = DBGrid1->horizontalHeader();
    QFont titleFont = titles->font();
    titleFont.setBold(true);
    titles->setFont(titleFont);
    // The address takes what the window gains; the name keeps its width unless dragged.
    titles->setStretchLastSection(true);

    dsClients = new DbGridModel(
        &qrClients,
        {{kFullName, tr("Full Name"), kColumnWidth}, {kEmail, tr("Email"), kColumnWidth}}, this);
    dsClients->setObjectName("dsClients");
    DBGrid1->setGridModel(dsClients);
    DBGrid1->onKeyDown = [this](QKeyEvent* event) { DBGrid1KeyDown(event); };
}

void TfrmClientAdd::buildStatusBar() { StatusBar1->addWidget(StatusPanel); }

void TfrmClientAdd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) ui::runAsEvent([this] { FormShow(); });
}

void TfrmClientAdd::FormShow() { OpenQuery(qrClients); }

void TfrmClientAdd::qrClientsAfterOpen(db::Query& query) {
    StatusPanel->setText(tr("%1 Clients").arg(query.recordCount()));
}

void TfrmClientAdd::qrClientsBeforePost(db::Query& query) {
    if (const auto refusal = checkClient(query.asString(kFullName), query.asString(kEmail)))
        refuseRow(refusal->message, refusal->field);
}

void TfrmClientAdd::refuseRow(const QString& message, const QString& field) {
    ui::showInformation(message);
    DBGrid1->setFocus();
    DBGrid1->setSelectedColumn(dsClients->columnOf(field));
    throw ui::SilentAbort();
}

void TfrmClientAdd::DBGrid1KeyDown(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F2: btnNew->trigger(); break;
    case Qt::Key_F5: btnSave->trigger(); break;
    case Qt::Key_F8: btnDel->trigger(); break;
    default: break;
    }
}

void TfrmClientAdd::btnNewClick() {
    qrClients.append();
    DBGrid1->setFocus();
    DBGrid1->setSelectedColumn(dsClients->columnOf(kFullName));
}

void TfrmClientAdd::btnSaveClick() { SavePendingRecord(qrClients, tr("Client records saved")); }

void TfrmClientAdd::btnDelClick() {
    if (qrClients.recordCount() == 0) return;
    if (!ui::confirm(tr("Are you sure you want to delete the selected client record?"))) return;
    try {
        qrClients.remove();
    } catch (const std::exception& e) {
        ui::showWarning(ExceptionText(e));
        qrClients.cancel();
    }
}

void TfrmClientAdd::ToolButton4Click() { close(); }

void TfrmClientAdd::keyPressEvent(QKeyEvent* event) {
    // Escape belongs to the grid (it abandons a row); it never closes the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmClientAdd::done(int result) {
    if (!closeQuestion_.mayClose([this] { return FormClose(); })) return;
    memory_.remember(*this);
    QDialog::done(result);
}

bool TfrmClientAdd::FormClose() { return SavePendingRecordOnClose(qrClients); }

void ShowClientAdd() {
    ui::showModal(frmClientAdd, [] {
        return std::make_unique<TfrmClientAdd>(frmMain->con, frmMain->Img, frmMain);
    });
}
