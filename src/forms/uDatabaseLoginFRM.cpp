#include "forms/uDatabaseLoginFRM.h"

#include "forms/FormPictures.h"

#include "platform/os/MachineSettings.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

namespace {

// The outer size of the window. Qt sizes the client area; a single border with a title bar
// takes 3 pixels at the sides and bottom and 26 at the top.
constexpr int kOuterWidth = 535;
constexpr int kOuterHeight = 237;
constexpr int kFrameSides = 2 * 3;
constexpr int kFrameTopAndBottom = 26 + 3;
// Controls sit inside a border of this width.
constexpr int kBorderWidth = 10;

// The picture at the left: the program's mail picture on a soft panel, in the theme's base
// colour (the light panel of a light theme, a dark one in a dark theme).
QPixmap sidePicture(const QColor& panel) {
    QPixmap picture(140, 150);
    picture.fill(panel);
    QPainter painter(&picture);
    const QPixmap mail(QStringLiteral(":/icons/mail-32.png"));
    painter.drawPixmap(QRect(22, 27, 96, 96), mail);
    return picture;
}

}  // namespace

TDBLoginFRM::TDBLoginFRM(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    EnsureFormPictures();
    setObjectName(QStringLiteral("DBLoginFRM"));
    setWindowTitle(QStringLiteral("Orvessa Emailing © Database Login"));
    // The window's beige is the theme's window colour, so that a dark theme stays readable.
    setAutoFillBackground(true);
    createControls();
    FormCreate();
}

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

void TDBLoginFRM::createControls() {
    // Everything is placed inside the border, at fixed positions.
    auto* inner = new QWidget(this);
    inner->move(kBorderWidth, kBorderWidth);
    inner->resize(kOuterWidth - kFrameSides - 2 * kBorderWidth,
                  kOuterHeight - kFrameTopAndBottom - 2 * kBorderWidth);

    cxImage1 = new QLabel(inner);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    cxImage1->setLineWidth(2);
    cxImage1->setPixmap(sidePicture(palette().color(QPalette::Base)));
    cxImage1->adjustSize();
    cxImage1->move(0, 8);
    cxImage1->setFocusPolicy(Qt::TabFocus);

    cxGroupBox1 = new QGroupBox(QStringLiteral("Orvessa Emailing Database Settings"), inner);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    cxGroupBox1->setGeometry(152, 0, 337, 129);

    Image1 = new QLabel(cxGroupBox1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/icons/database-32.png")));
    Image1->setGeometry(8, 16, 32, 32);

    Label1 = new QLabel(QStringLiteral("Database:"), cxGroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold(QStringLiteral("Arial"), 8);
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->adjustSize();
    Label1->move(8, 54);

    edDBPath = new QLineEdit(cxGroupBox1);
    edDBPath->setObjectName(QStringLiteral("edDBPath"));
    edDBPath->setGeometry(8, 70, 326, edDBPath->sizeHint().height());

    cxButton1 = new QPushButton(QStringLiteral("..."), cxGroupBox1);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setGeometry(272, 93, 62, 25);

    Button1 = new QPushButton(QIcon(QStringLiteral(":/icons/activate-16.png")),
                              QStringLiteral("Activate"), inner);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(151, 137, 113, 25);

    Button2 = new QPushButton(QIcon(QStringLiteral(":/icons/close-16.png")), QStringLiteral("Exit"),
                              inner);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(377, 137, 113, 25);

    // Enter does not press a button; each button acts only when it is clicked.
    for (QPushButton* button : {cxButton1, Button1, Button2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    QWidget::setTabOrder(edDBPath, cxButton1);
    QWidget::setTabOrder(cxButton1, Button1);
    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, cxImage1);

    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TDBLoginFRM::FormCreate() {
    setFixedSize(kOuterWidth - kFrameSides, kOuterHeight - kFrameTopAndBottom);
}

void TDBLoginFRM::FormShow() {
    setWindowTitle(QStringLiteral("Kestova © Database Login"));
    const QString stored = os::MachineSettings::dbPath();
    if (!stored.isEmpty()) {
        edDBPath->setText(stored);
    }
    edDBPath->setFocus();
}

void TDBLoginFRM::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        FormShow();
    }
    QDialog::showEvent(event);
}

void TDBLoginFRM::cxButton1Click() {
    const QString chosen = ui::FileDialogs::openFile(this, QStringLiteral("Open"),
                                                     QString::fromLatin1(kOpenDialogFilter));
    if (!chosen.isEmpty()) {
        edDBPath->setText(chosen);
    }
}

void TDBLoginFRM::Button1Click() {
    QString missing;
    if (edDBPath->text().isEmpty()) {
        missing += QStringLiteral("Please select the database to run\r");
        QPalette light = edDBPath->palette();
        light.setColor(QPalette::Base, missingValueColour(light));
        edDBPath->setPalette(light);
    }
    if (!missing.isEmpty()) {
        ui::showInformation(
            QStringLiteral("Please enter the following information before continuing: \r\r") +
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
            QStringLiteral("This computer's settings file %1 cannot be written, so the database "
                           "is kept for you alone, in %2. Tessaly opens it at your next starts.")
                .arg(machine, own));
    } else if (kept == Kept::Nowhere) {
        ui::showInformation(QStringLiteral("The database could not be kept: neither %1 nor %2 "
                                           "can be written. Tessaly asks again at the next start.")
                                .arg(machine, own));
    }
}

void TDBLoginFRM::Button2Click() { reject(); }
