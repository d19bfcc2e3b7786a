#include "forms/EmailClients.h"

#include "common/uGeneralCalcs.h"
#include "data/MailSettings.h"
#include "forms/EmailFailedShow.h"
#include "forms/Main.h"
#include "forms/RecipientBar.h"
#include "forms/SelectMailPar.h"
#include "mail/RecipientSelection.h"
#include "mail/SendRun.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalWindow.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

TfrmEmailClients* frmEmailClients = nullptr;

namespace {

const QColor kFieldYellow(255, 255, 210);

void paintBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QLineEdit* fieldWithLabel(QWidget* page, const char* name, const QString& label, int top,
                          int width) {
    auto* caption = new QLabel(label, page);
    caption->move(121, top + 3);
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(217, top, width, 21);
    return edit;
}

QString toUpperAsciiLetters(QString text) {
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return text;
}

}  // namespace

TfrmEmailClients::TfrmEmailClients(db::Connection& con, const QVector<QIcon>& pictures,
                                   std::function<bool()> checkInternet, QWidget* parent)
    : QDialog(parent), qrClients(&con), checkInternet_(std::move(checkInternet)) {
    setObjectName(QStringLiteral("frmEmailClients"));
    setWindowTitle(QStringLiteral("Email Clients"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(730, 527);
    qrClients.addSqlLine(QString::fromLatin1(kAllClientsStatement));

    buildMenuAndToolBar(pictures);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildDetailsTab();
    buildRecipientsTab();
    buildMessageTab();
    PageControl1->setCurrentIndex(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(JvToolBar1);
    layout->addWidget(PageControl1, 1);

    SMTP.onStatus = [this](const QString& text) { SMTPStatus(text); };
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
}

TfrmEmailClients::~TfrmEmailClients() = default;

void TfrmEmailClients::buildMenuAndToolBar(const QVector<QIcon>& pictures) {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    Sendemail1 = File1->addAction(QStringLiteral("&Send email"));
    Sendemail1->setObjectName(QStringLiteral("Sendemail1"));
    InsertParameter1 = File1->addAction(QStringLiteral("&Insert Parameter"));
    InsertParameter1->setObjectName(QStringLiteral("InsertParameter1"));
    Close1 = File1->addAction(QStringLiteral("&Close"));
    Close1->setObjectName(QStringLiteral("Close1"));

    JvToolBar1 = new QToolBar(this);
    JvToolBar1->setObjectName(QStringLiteral("JvToolBar1"));
    JvToolBar1->setFixedHeight(29);
    JvToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btnNew = JvToolBar1->addAction(pictures.value(7), QStringLiteral("Send Email"));
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnDel = JvToolBar1->addAction(pictures.value(9), QStringLiteral("Insert Parameter"));
    btnDel->setObjectName(QStringLiteral("btnDel"));
    ToolButton4 = JvToolBar1->addAction(pictures.value(0), QStringLiteral("Close"));
    ToolButton4->setObjectName(QStringLiteral("ToolButton4"));

    for (QAction* send : {Sendemail1, btnNew})
        connect(send, &QAction::triggered, this,
                [this] { ui::runAsEvent([this] { Sendemail1Click(); }); });
    for (QAction* insert : {InsertParameter1, btnDel})
        connect(insert, &QAction::triggered, this,
                [this] { ui::runAsEvent([this] { InsertParameter1Click(); }); });
    for (QAction* close : {Close1, ToolButton4})
        connect(close, &QAction::triggered, this, &QDialog::close);
}

void TfrmEmailClients::buildDetailsTab() {
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Email Details"));

    dbeServer = fieldWithLabel(TabSheet1, "dbeServer", QStringLiteral("Email Server:"), 22, 273);
    if (auto* caption = TabSheet1->findChildren<QLabel*>().value(0)) {
        QFont bold(QStringLiteral("Arial"), 8);
        bold.setBold(true);
        caption->setFont(bold);
        caption->adjustSize();
    }
    paintBackground(dbeServer, QPalette::Base, kFieldYellow);
    dbeServer->setToolTip(QString::fromLatin1(kEnterServerMessage));
    dbeFrom = fieldWithLabel(TabSheet1, "dbeFrom", QStringLiteral("From:"), 46, 273);
    dbeFrom->setToolTip(QString::fromLatin1(kEnterFromMessage));
    dbeSubject = fieldWithLabel(TabSheet1, "dbeSubject", QStringLiteral("Subject:"), 70, 442);
    dbeSubject->setToolTip(QStringLiteral("Enter the email subject"));
    dbeAttach = fieldWithLabel(TabSheet1, "dbeAttach", QStringLiteral("Attachments:"), 94, 386);
    dbeAttach->setReadOnly(true);
    paintBackground(dbeAttach, QPalette::Base, kFieldYellow);

    Button3 = new QPushButton(QStringLiteral("..."), TabSheet1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(610, 94, 49, 22);
    Button3->setAutoDefault(false);
    connect(Button3, &QPushButton::clicked, this,
            [this] { ui::runAsEvent([this] { Button3Click(); }); });

    cxGroupBox1 = new QGroupBox(QStringLiteral("Sending Status"), TabSheet1);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    cxGroupBox1->setGeometry(161, 122, 497, 329);
    cxGroupBox1->setFlat(true);
    cxGroupBox1->setAutoFillBackground(true);
    paintBackground(cxGroupBox1, QPalette::Window, Qt::white);
    dbeStatus = new QPlainTextEdit(cxGroupBox1);
    dbeStatus->setObjectName(QStringLiteral("dbeStatus"));
    dbeStatus->setReadOnly(true);
    dbeStatus->setFrameShape(QFrame::NoFrame);
    dbeStatus->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    dbeStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dbeStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inside = new QVBoxLayout(cxGroupBox1);
    inside->setContentsMargins(2, 2, 2, 2);
    inside->addWidget(dbeStatus);
}

void TfrmEmailClients::buildRecipientsTab() {
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Recipients"));

    lst1 = new QTableView(TabSheet2);
    lst1->setObjectName(QStringLiteral("lst1"));
    lst1->setFont(QFont(QStringLiteral("Arial"), 8));
    // The find box and tick commands above the list; the list shows what the find shows.
    RecipientBar1 = new RecipientBar(&recipients, lst1, TabSheet2);
    RecipientBar1->setGeometry(85, 16, 610, RecipientBar1->sizeHint().height());
    const int listTop = RecipientBar1->geometry().bottom() + 5;
    lst1->setGeometry(85, listTop, 610, 16 + 449 - listTop);
    lst1->setShowGrid(true);
    lst1->setSelectionBehavior(QAbstractItemView::SelectRows);
    lst1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lst1->setWordWrap(false);
    lst1->verticalHeader()->hide();
    // Every row has the same height, so that a long list lays out without measuring rows.
    lst1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lst1->verticalHeader()->setDefaultSectionSize(lst1->fontMetrics().height() + 4);
    lst1->horizontalHeader()->setSectionsClickable(false);
    lst1->horizontalHeader()->setHighlightSections(false);
    lst1->setColumnWidth(RecipientListModel::EmailColumn, 300);
    lst1->setColumnWidth(RecipientListModel::NameColumn, 300);
    lst1->setColumnHidden(RecipientListModel::KeyColumn, true);
    QPalette palette = lst1->palette();
    palette.setColor(QPalette::Base, Qt::white);
    // The selection stays as visible when the list loses the focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    lst1->setPalette(palette);
}

void TfrmEmailClients::buildMessageTab() {
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Email Message"));
    Memo1 = new QPlainTextEdit(TabSheet3);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(TabSheet3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
}

void TfrmEmailClients::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - frameGeometry().center() + pos());
    ui::runAsEvent([this] { FormShow(); });
}

void TfrmEmailClients::FormShow() {
    AttachmentList.clear();
    dbeServer->setText(MailSettings.SMTP);
    dbeFrom->setText(MailSettings.FromEmail);
    fillRecipientList();
}

void TfrmEmailClients::fillRecipientList() {
    OpenQuery(qrClients);
    QVector<RecipientRow> rows;
    rows.reserve(qrClients.recordCount());
    try {
        qrClients.first();
        while (!qrClients.eof()) {
            rows.append({qrClients.asString(QStringLiteral("Email")),
                         qrClients.asString(QStringLiteral("FullName")),
                         qint32(qrClients.asInteger(QStringLiteral("ID"))), true});
            qrClients.next();
        }
        qrClients.first();
    } catch (...) {
        recipients.setRows(std::move(rows));  // the rows read up to the error stay listed
        throw;
    }
    recipients.setRows(std::move(rows));
}

void TfrmEmailClients::FormClose() { CloseQuery(qrClients); }

void TfrmEmailClients::Sendemail1Click() {
    SendRunContext run;
    run.fields = {dbeServer->text(), dbeFrom->text(), dbeSubject->text(), Memo1->toPlainText(),
                  AttachmentList};
    run.settings = {MailSettings.Type, MailSettings.Port, MailSettings.Username,
                    MailSettings.Password, MailSettings.SSL};
    run.mail = &SMTP;
    run.clients = &qrClients;
    run.ticks = &recipients;
    run.selectedIds = &SelectedIds;
    run.frontEnd = this;
    RunSend(run);
}

void TfrmEmailClients::FilterCheckedRecipients() {
    ::FilterCheckedRecipients(qrClients, recipients, SelectedIds);
}

QString TfrmEmailClients::RemoveSpaces(const QString& text) {
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

void TfrmEmailClients::InsertParameter1Click() {
    const QString chosen = SelectEmailParameter();
    if (chosen.isEmpty())
        return;
    const QString placeholder =
        QStringLiteral("[") + toUpperAsciiLetters(RemoveSpaces(chosen)) + QStringLiteral("]");
    // The editor keeps its caret and selection while another control has the focus.
    Memo1->insertPlainText(placeholder);
}

void TfrmEmailClients::Button3Click() {
    const QString path = ui::FileDialogs::openFile(this, QStringLiteral("Open"), QString());
    if (path.isEmpty())
        return;
    AttachmentList.append(path);
    dbeAttach->setText(AttachmentList.join(QStringLiteral(", ")));
}

void TfrmEmailClients::SMTPStatus(const QString& text) {
    AddStatusLine(QStringLiteral("Status: ") + text);
}

bool TfrmEmailClients::CheckInternetConnection() { return checkInternet_(); }

void TfrmEmailClients::Information(const QString& text) { ui::showInformation(text); }

void TfrmEmailClients::Warning(const QString& text) { ui::showWarning(text); }

bool TfrmEmailClients::Confirm(const QString& text) { return ui::confirm(text); }

void TfrmEmailClients::ShowDetails() { PageControl1->setCurrentWidget(TabSheet1); }

void TfrmEmailClients::SetSendCommand(const QString& caption, bool enabled) {
    Sendemail1->setText(caption);
    Sendemail1->setEnabled(enabled);
}

void TfrmEmailClients::SetBusy(bool busy) {
    if (busy)
        hourglass_.emplace();
    else
        hourglass_.reset();
}

void TfrmEmailClients::AddStatusLine(const QString& line) {
    QTextCursor top(dbeStatus->document());
    top.movePosition(QTextCursor::Start);
    top.insertText(dbeStatus->document()->isEmpty() ? line : line + QLatin1Char('\n'));
}

void TfrmEmailClients::ShowFailedEmails(const QStringList& addresses, const QStringList& reasons) {
    ::ShowFailedEmails(addresses, reasons);
}

void ShowEmailClients() {
    ui::showModal(frmEmailClients, [] {
        TfrmMain* main = frmMain;
        return std::make_unique<TfrmEmailClients>(
            main->con, main->Img, [main] { return main->CheckInternetConnection(); });
    });
}
