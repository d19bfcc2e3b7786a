#include "forms/ClientAdd.h"

#include "common/ClientChecks.h"
#include "common/RecordFind.h"
#include "common/uGeneralCalcs.h"
#include "forms/Main.h"
#include "forms/RecordEditing.h"
#include "platform/dbui/DbGrid.h"
#include "platform/dbui/DbGridModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/SilentAbort.h"

#include <QAction>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>

TfrmClientAdd* frmClientAdd = nullptr;

namespace {

const char* const kFullName = "FullName";
const char* const kEmail = "Email";
const char* const kDeleteFailedPrefix = "An exception has occured: ";

// Pictures of the main window's image list.
constexpr int kCloseImage = 0;
constexpr int kSaveImage = 2;
constexpr int kNewImage = 5;
constexpr int kDeleteImage = 6;

constexpr int kClientWidth = 515;
constexpr int kClientHeight = 328;
constexpr int kToolBarHeight = 29;
constexpr int kStatusBarHeight = 19;
constexpr int kStatusPanelWidth = 50;
constexpr int kColumnWidth = 200;

}  // namespace

TfrmClientAdd::TfrmClientAdd(db::Connection& con, const QVector<QIcon>& pictures, QWidget* parent)
    : QDialog(parent), qrClients(&con) {
    setObjectName("frmClientAdd");
    setWindowTitle("Clients");
    setFont(QFont("Tahoma", 8));

    qrClients.setObjectName("qrClients");
    qrClients.addSqlLine("select * from tblClients");
    qrClients.afterOpen = [this](db::Query& query) { qrClientsAfterOpen(query); };
    qrClients.afterPost = [this](db::Query& query) { qrClientsAfterOpen(query); };
    qrClients.afterDelete = [this](db::Query& query) { qrClientsAfterOpen(query); };
    qrClients.beforePost = [this](db::Query& query) { qrClientsBeforePost(query); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar(pictures);
    buildGrid();
    buildStatusBar();
    layout->addWidget(ToolBar1);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(StatusBar1);

    resize(kClientWidth, kClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TfrmClientAdd::~TfrmClientAdd() = default;

void TfrmClientAdd::buildToolBar(const QVector<QIcon>& pictures) {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setFixedHeight(kToolBarHeight);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setMovable(false);
    ToolBar1->setFocusPolicy(Qt::NoFocus);

    const struct {
        QAction*& action;
        const char* name;
        const char* caption;
        int picture;
        void (TfrmClientAdd::*handler)();
    } buttons[] = {
        {btnNew, "btnNew", "New Client (F2)", kNewImage, &TfrmClientAdd::btnNewClick},
        {btnSave, "btnSave", "Save Clients (F5)", kSaveImage, &TfrmClientAdd::btnSaveClick},
        {btnDel, "btnDel", "Delete Client (F8)", kDeleteImage, &TfrmClientAdd::btnDelClick},
        {ToolButton4, "ToolButton4", "Close", kCloseImage, &TfrmClientAdd::ToolButton4Click},
    };
    for (const auto& button : buttons) {
        button.action = ToolBar1->addAction(pictures.value(button.picture), button.caption);
        button.action->setObjectName(button.name);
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
    edtFind = new QLineEdit(ToolBar1);
    edtFind->setObjectName("edtFind");
    edtFind->setPlaceholderText("Find (Ctrl+F)");
    edtFind->setClearButtonEnabled(true);
    // Reached by Ctrl+F or a click; the focus starts, and Tab stays, in the grid.
    edtFind->setFocusPolicy(Qt::ClickFocus);
    ToolBar1->addWidget(edtFind);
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
    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setFrameShape(QFrame::NoFrame);
    QFont titleFont = DBGrid1->horizontalHeader()->font();
    titleFont.setBold(true);
    DBGrid1->horizontalHeader()->setFont(titleFont);

    dsClients = new DbGridModel(
        &qrClients, {{kFullName, "Full Name", kColumnWidth}, {kEmail, "Email", kColumnWidth}},
        this);
    dsClients->setObjectName("dsClients");
    DBGrid1->setGridModel(dsClients);
    DBGrid1->onKeyDown = [this](QKeyEvent* event) { DBGrid1KeyDown(event); };
}

void TfrmClientAdd::buildStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setFixedHeight(kStatusBarHeight);
    StatusPanel = new QLabel("0 Clients", StatusBar1);
    StatusPanel->setObjectName("StatusPanel");
    // 50 pixels hold the count in the window's own font; where the font is wider, or the
    // count long, the panel grows rather than cut the count off.
    StatusPanel->setMinimumWidth(kStatusPanelWidth);
    StatusPanel->setAlignment(Qt::AlignCenter);
    StatusBar1->addWidget(StatusPanel);
}

void TfrmClientAdd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) ui::runAsEvent([this] { FormShow(); });
}

void TfrmClientAdd::FormShow() { OpenQuery(qrClients); }

void TfrmClientAdd::qrClientsAfterOpen(db::Query& query) {
    StatusPanel->setText(QString::number(query.recordCount()) + " Clients");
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

void TfrmClientAdd::btnSaveClick() { SavePendingRecord(qrClients, "Client records saved"); }

void TfrmClientAdd::btnDelClick() {
    if (qrClients.recordCount() == 0) return;
    if (!ui::confirm("Are you sure you want to delete the selected client record?")) return;
    try {
        qrClients.remove();
    } catch (const std::exception& e) {
        ui::showWarning(kDeleteFailedPrefix + QString::fromUtf8(e.what()));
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
    if (closeQuestion_.mayClose([this] { return FormClose(); })) QDialog::done(result);
}

bool TfrmClientAdd::FormClose() { return SavePendingRecordOnClose(qrClients); }

void ShowClientAdd() {
    ui::showModal(frmClientAdd, [] {
        return std::make_unique<TfrmClientAdd>(frmMain->con, frmMain->Img, frmMain);
    });
}
