#include "forms/Main.h"

#include "forms/ClientAdd.h"
#include "forms/EmailClients.h"
#include "forms/FormPictures.h"
#include "forms/History.h"
#include "forms/ImportClients.h"
#include "forms/SetUp.h"
#include "mail/InternetCheck.h"
#include "mail/MailSettings.h"

#include "platform/net/IcmpEcho.h"
#include "platform/os/MachineSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>

TfrmMain* frmMain = nullptr;

namespace {

constexpr int kImageCount = 72;
constexpr int kClientWidth = 716;
constexpr int kClientHeight = 528;
constexpr int kEchoTimeoutMs = 2000;

// Img: 72 places; the tool bars of the other windows use these, by index.
const struct {
    int index;
    const char* resource;
} kImages[] = {
    {0, ":/icons/close-16.png"},       // Close
    {2, ":/icons/save-16.png"},        // Save
    {5, ":/icons/new-client-16.png"},  // New client
    {6, ":/icons/delete-16.png"},      // Delete client
    {7, ":/icons/send-16.png"},        // Send e-mail
    {9, ":/icons/insert-16.png"},      // Insert parameter
};

QVector<QIcon> loadImages() {
    QVector<QIcon> images(kImageCount);
    for (const auto& image : kImages) {
        images[image.index] = QIcon(QString::fromLatin1(image.resource));
    }
    return images;
}

}  // namespace

TfrmMain::TfrmMain() : iClient(std::make_unique<net::IcmpEcho>()), qrSetup(&con) {
    EnsureFormPictures();
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tessaly v 1.0"));
    setWindowIcon(ApplicationIcon());

    // A frame for child documents; no window is ever placed inside it.
    setCentralWidget(new QMdiArea(this));

    File1 = menuBar()->addMenu(tr("&File"));
    Setup1 = File1->addAction(tr("&Setup"), this, [this] { Setup1Click(); });
    History1 = File1->addAction(tr("&History"), this, [this] { History1Click(); });
    Exit1 = File1->addAction(tr("E&xit"), this, [this] { Exit1Click(); });
    Clients1 = menuBar()->addMenu(tr("&Clients"));
    ListClients1 =
        Clients1->addAction(tr("&Manage Clients"), this, [this] { ListClients1Click(); });
    ImportClients1 = Clients1->addAction(
        tr("&Import..."), this, [this] { ui::runAsEvent([this] { ImportClients1Click(); }); });
    ExportClients1 = Clients1->addAction(
        tr("E&xport..."), this, [this] { ui::runAsEvent([this] { ExportClients1Click(); }); });
    Email1 = menuBar()->addMenu(tr("&Email"));
    EmailClients1 = Email1->addAction(tr("E&mail Clients"), this, [this] { EmailClients1Click(); });
    // What each item does, as a tip over the item and for screen readers.
    const std::pair<QAction*, QString> tips[] = {
        {Setup1, tr("The mail server and the sender of every mailing")},
        {History1, tr("The mailings sent so far, and the clients each reached")},
        {Exit1, tr("Ends the program")},
        {ListClients1, tr("Add, change and delete clients")},
        {ImportClients1, tr("Add the clients of a CSV list, as spreadsheets write it")},
        {ExportClients1, tr("Write every client to a CSV list")},
        {EmailClients1, tr("Write a mailing and send it to the ticked clients")}};
    for (const auto& [action, tip] : tips) action->setToolTip(tip);
    for (QMenu* menu : {File1, Clients1, Email1}) menu->setToolTipsVisible(true);
    const std::pair<QObject*, const char*> names[] = {{File1, "File1"},
                                                      {Setup1, "Setup1"},
                                                      {History1, "History1"},
                                                      {Exit1, "Exit1"},
                                                      {Clients1, "Clients1"},
                                                      {ListClients1, "ListClients1"},
                                                      {ImportClients1, "ImportClients1"},
                                                      {ExportClients1, "ExportClients1"},
                                                      {Email1, "Email1"},
                                                      {EmailClients1, "EmailClients1"}};
    for (const auto& [object, name] : names) {
        object->setObjectName(QString::fromLatin1(name));
    }

    Img = loadImages();

    QString echoHost = os::MachineSettings::echoHost();
    if (echoHost.isEmpty()) {
        echoHost = QString::fromLatin1(os::kDefaultEchoHost);
    }
    iClient->setHost(echoHost.toStdString());
    iClient->setReceiveTimeoutMs(kEchoTimeoutMs);

    qrSetup.setObjectName(QStringLiteral("qrSetup"));
    qrSetup.addSqlLine(QStringLiteral("select * from tblSetup"));

    // The restored size and place: a client area of 716 by 528 below the menu bar, centred
    // on the screen. The entry shows the window maximised.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TfrmMain::~TfrmMain() {
    if (frmMain == this) {
        frmMain = nullptr;
    }
}

bool TfrmMain::CheckInternetConnection() {
    // The echo host is read at each check, so that a changed setting applies at once.
    mail::configureEchoClient(*iClient);
    const bool reachable = mail::CheckInternetConnection(*iClient);
    if (!reachable) ui::showWarning(QString::fromLatin1(mail::kNoInternetWarning));
    return reachable;
}

void TfrmMain::Setup1Click() { ShowSetUp(); }

void TfrmMain::ListClients1Click() { ShowClientAdd(); }

// "E&mail Clients": the decision rests on the database as it is now, so the cache is read
// afresh. Without a settings record the operator is sent to the settings window; the
// composition window does not follow even when settings were saved there.
// "E&mail Clients".
void TfrmMain::EmailClients1Click() { OpenComposition(nullptr); }

void TfrmMain::History1Click() {
    if (const std::optional<mail::MailingDraft> draft = ShowHistory()) OpenComposition(&*draft);
}

// The decision rests on the database as it is now, so the cache is read afresh. Without a
// settings record the operator is sent to the settings window; the composition window does
// not follow even when settings were saved there.
void TfrmMain::OpenComposition(const mail::MailingDraft* draft) {
    mail::LoadMailSettings(qrSetup);
    if (mail::MailSettings.Loaded != 0) {
        ShowEmailClients(draft);
        return;
    }
    ui::showInformation(QStringLiteral(
        "Run the setup utility to set your email settings before trying to email your clients"));
    ShowSetUp();
}

void TfrmMain::Exit1Click() {
    // Ends the message loop without closing the window: FormClose does not run, and the
    // connection ends with the program. (quit() would close every window first.)
    QCoreApplication::exit(0);
}

void TfrmMain::FormClose() {
    if (con.connected()) {
        con.close();
    }
}

// The settings cache is first filled when the main window appears, once the database
// connection is open.
void TfrmMain::FormShow() { mail::LoadMailSettings(qrSetup); }

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_ && !event->spontaneous()) {
        shownOnce_ = true;
        FormShow();
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TfrmMain::ImportClients1Click() { ShowImportClients(con, this); }

void TfrmMain::ExportClients1Click() { ExportClients(con, this); }
