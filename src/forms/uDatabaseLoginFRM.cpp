#include "forms/uDatabaseLoginFRM.h"

#include "forms/FormPictures.h"
#include "forms/ui_uDatabaseLoginFRM.h"

#include "platform/os/MachineSettings.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <memory>

namespace {

// The outer size of the window. Qt sizes the client area; a single border with a title bar
// takes 3 pixels at the sides and bottom and 26 at the top.
constexpr int kOuterWidth = 535;
constexpr int kOuterHeight = 237;
constexpr int kFrameSides = 2 * 3;
constexpr int kFrameTopAndBottom = 26 + 3;

// The picture at the left: the program's mail picture on a soft panel, in the theme's base
// colour (the light panel of a light theme, a dark one in a dark theme). Made with as many
// pixels as the screen shows in its place (`ratio` per point), so that it stays sharp at
// 200 %.
QPixmap sidePicture(const QColor& panel, qreal ratio) {
    QPixmap picture(QSize(140, 150) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(panel);
    QPainter painter(&picture);
    QIcon(QStringLiteral(":/icons/mail.svg")).paint(&painter, QRect(22, 27, 96, 96));
    return picture;
}

}  // namespace

TDBLoginFRM::TDBLoginFRM(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      form_(std::make_unique<Ui::TDBLoginFRM>()) {
    EnsureFormPictures();
    form_->setupUi(this);
    takeControls();
    FormCreate();
}

TDBLoginFRM::~TDBLoginFRM() = default;

QColor TDBLoginFRM::missingValueColour(const QPalette& colours) {
    // A tenth of red over the edit's base: the light red of a light theme (255, 230, 230 over
    // white), a dark red where the base is dark, either way behind readable text.
    const QColor base = colours.color(QPalette::Base);
    constexpr double kRed = 0.1;
    const auto toward = [](int channel, int red) {
        return qRound(channel * (1 - kRed) + red * kRed);
    };
    return QColor(toward(base.red(), 255), toward(base.green(), 0), toward(base.blue(), 0));
}

void TDBLoginFRM::takeControls() {
    cxImage1 = form_->cxImage1;
    cxGroupBox1 = form_->cxGroupBox1;
    Image1 = form_->Image1;
    Label1 = form_->Label1;
    edDBPath = form_->edDBPath;
    cxButton1 = form_->cxButton1;
    Button1 = form_->Button1;
    Button2 = form_->Button2;

    const qreal ratio = devicePixelRatioF();
    cxImage1->setPixmap(sidePicture(palette().color(QPalette::Base), ratio));
    // The icons come from the program's resources, which the designer does not know.
    Image1->setPixmap(
        QIcon(QStringLiteral(":/icons/database.svg")).pixmap(Image1->minimumSize(), ratio));
    Button1->setIcon(QIcon(QStringLiteral(":/icons/activate.svg")));
    Button2->setIcon(QIcon(QStringLiteral(":/icons/close.svg")));

    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TDBLoginFRM::FormCreate() {
    // The designed size, or larger where the desktop's font or the language needs more.
    const QSize designed(kOuterWidth - kFrameSides, kOuterHeight - kFrameTopAndBottom);
    setFixedSize(designed.expandedTo(sizeHint()));
}

void TDBLoginFRM::FormShow() {
    setWindowTitle(tr("Kestova © Database Login"));
    const QString stored = os::MachineSettings::dbPath();
    if (!stored.isEmpty()) {
        edDBPath->setText(stored);
    }
    edDBPath->setFocus();
}

void TDBLoginFRM::showEvent(QShowEvent* event) {
    // The window system sends spontaneous show events, for instance on restoring the window.
    // Skipping them keeps a path that was typed but not yet activated from being replaced by the
    // stored one.
    if (!event->spontaneous()) {
        FormShow();
    }
    QDialog::showEvent(event);
}

void TDBLoginFRM::cxButton1Click() {
    const QString chosen =
        ui::FileDialogs::openFile(this, tr("Open"), QString::fromLatin1(kOpenDialogFilter));
    if (!chosen.isEmpty()) {
        edDBPath->setText(chosen);
    }
}

void TDBLoginFRM::Button1Click() {
    QString missing;
    if (edDBPath->text().isEmpty()) {
        missing += tr("Please select the database to run\r");
        QPalette light = edDBPath->palette();
        light.setColor(QPalette::Base, missingValueColour(light));
        edDBPath->setPalette(light);
    }
    if (!missing.isEmpty()) {
        ui::showInformation(tr("Please enter the following information before continuing: \r\r") +
                            missing);
        return;
    }
    // A store that cannot be written is no reason to stop: the path is still tried for this
    // run. Where the choice is kept other than for the whole machine, the operator is told
    // once, when it happens.
    tellWhereKept(os::MachineSettings::keepDbPath(edDBPath->text()));
    accept();
}

void TDBLoginFRM::tellWhereKept(os::MachineSettings::Kept kept) {
    using Kept = os::MachineSettings::Kept;
    const QString machine = os::MachineSettings::fileName();
    const QString own = os::MachineSettings::userFileName();
    if (kept == Kept::ForUserInstead) {
        ui::showInformation(
            tr("This computer's settings file %1 cannot be written, so the database "
               "is kept for you alone, in %2. Tessaly opens it at your next starts.")
                .arg(machine, own));
    } else if (kept == Kept::Nowhere) {
        ui::showInformation(tr("The database could not be kept: neither %1 nor %2 "
                               "can be written. Tessaly asks again at the next start.")
                                .arg(machine, own));
    }
}

void TDBLoginFRM::Button2Click() { reject(); }
