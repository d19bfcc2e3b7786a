#include "forms/Main.h"

#include "forms/ClientAdd.h"
#include "forms/EmailClients.h"
#include "forms/FormPictures.h"
#include "forms/History.h"
#include "forms/ImportClients.h"
#include "forms/SetUp.h"
#include "forms/ui_Main.h"
#include "mail/InternetCheck.h"
#include "mail/MailSettings.h"
#include "mail/ShownTexts.h"

#include "platform/net/IcmpEcho.h"
#include "platform/os/MachineSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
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
    {0, ":/icons/close.svg"},       // Close
    {2, ":/icons/save.svg"},        // Save
    {5, ":/icons/new-client.svg"},  // New client
    {6, ":/icons/delete.svg"},      // Delete client
    {7, ":/icons/send.svg"},        // Send e-mail
    {9, ":/icons/insert.svg"},      // Insert parameter
};

QVector<QIcon> loadImages() {
    QVector<QIcon> images(kImageCount);
    for (const auto& image : kImages) {
        images[image.index] = QIcon(QString::fromLatin1(image.resource));
    }
    return images;
}

}  // namespace

TfrmMain::TfrmMain()
    : iClient(std::make_unique<net::IcmpEcho>()),
      qrSetup(&con),
      form_(std::make_unique<Ui::TfrmMain>()),
      memory_{QStringLiteral("Main"), {}, {}} {
    EnsureFormPictures();
    frmMain = this;
    form_->setupUi(this);
    setWindowIcon(ApplicationIcon());
    File1 = form_->File1;
    Setup1 = form_->Setup1;
    History1 = form_->History1;
    Exit1 = form_->Exit1;
    Clients1 = form_->Clients1;
    ListClients1 = form_->ListClients1;
    ImportClients1 = form_->ImportClients1;
    ExportClients1 = form_->ExportClients1;
    Email1 = form_->Email1;
    EmailClients1 = form_->EmailClients1;
    connect(Setup1, &QAction::triggered, this, [this] { Setup1Click(); });
    connect(History1, &QAction::triggered, this, [this] { History1Click(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(ListClients1, &QAction::triggered, this, [this] { ListClients1Click(); });
    connect(ImportClients1, &QAction::triggered, this,
            [this] { ui::runAsEvent([this] { ImportClients1Click(); }); });
    connect(ExportClients1, &QAction::triggered, this,
            [this] { ui::runAsEvent([this] { ExportClients1Click(); }); });
    connect(EmailClients1, &QAction::triggered, this, [this] { EmailClients1Click(); });

    Img = loadImages();

    QString echoHost = os::MachineSettings::echoHost();
    if (echoHost.isEmpty()) {
        echoHost = QString::fromLatin1(os::kDefaultEchoHost);
    }
    iClient->setHost(echoHost.toStdString());
    iClient->setReceiveTimeoutMs(kEchoTimeoutMs);

    qrSetup.setObjectName(QStringLiteral("qrSetup"));
    qrSetup.addSqlLine(QStringLiteral("select * from tblSetup"));

    // The restored size and place: at first a client area of 716 by 528 below the menu bar,
    // then the size the person left it at, centred on the screen. The entry shows the window
    // maximised.
    memory_.defaultSize = QSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    memory_.restore(*this);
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
    if (!reachable) ui::showWarning(mail::Shown(mail::kNoInternetWarning));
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
    memory_.remember(*this);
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
    memory_.remember(*this);
    FormClose();
    event->accept();
}

void TfrmMain::ImportClients1Click() { ShowImportClients(con, this); }

void TfrmMain::ExportClients1Click() { ExportClients(con, this); }
