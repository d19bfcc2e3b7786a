#include "forms/SelectMailPar.h"

#include "platform/ui/ModalWindow.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <algorithm>
#include <memory>

TfrmSelectEmailPar* frmSelectEmailPar = nullptr;

namespace {

QPushButton* pickerButton(QWidget* parent, const char* name, const QString& caption, int top) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(63, top, 161, 25);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// The list of further placeholders sits below the four buttons, as wide as they are, and
// shows up to this many captions before it scrolls.
constexpr int kMoreTop = 158;
constexpr int kMoreVisibleRows = 6;
constexpr int kMoreRowHeight = 18;

}  // namespace

TfrmSelectEmailPar::TfrmSelectEmailPar(const QStringList& moreCaptions, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelectEmailPar"));
    setWindowTitle(QStringLiteral("Select Email Parameters"));
    setFixedSize(287, 172);
    setFont(QFont(QStringLiteral("Arial"), 8));
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(222, 218, 199));
    setPalette(background);
    setAutoFillBackground(true);

    Button4 = pickerButton(this, "Button4", QStringLiteral("Full Name"), 27);
    Button1 = pickerButton(this, "Button1", QStringLiteral("Date"), 58);
    Button3 = pickerButton(this, "Button3", QStringLiteral("Time"), 90);
    Button2 = pickerButton(this, "Button2", QStringLiteral("Cancel"), 121);
    setTabOrder(Button1, Button3);
    setTabOrder(Button3, Button4);
    setTabOrder(Button4, Button2);

    for (QPushButton* choice : {Button4, Button1, Button3})
        connect(choice, &QPushButton::clicked, this, [this, choice] { Button1Click(choice); });
    connect(Button2, &QPushButton::clicked, this, &TfrmSelectEmailPar::Button2Click);
    if (moreCaptions.isEmpty()) return;

    lstMore = new QListWidget(this);
    lstMore->setObjectName(QStringLiteral("lstMore"));
    lstMore->addItems(moreCaptions);
    const int rows = std::min<int>(int(moreCaptions.size()), kMoreVisibleRows);
    lstMore->setGeometry(63, kMoreTop, 161, rows * kMoreRowHeight + 4);
    setFixedSize(287, kMoreTop + lstMore->height() + 14);
    setTabOrder(Button2, lstMore);
    // A click chooses, as on the buttons above; Enter chooses the entry under the cursor.
    connect(lstMore, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { MoreChosen(item); });
    connect(lstMore, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { MoreChosen(item); });
}

void TfrmSelectEmailPar::MoreChosen(const QListWidgetItem* item) {
    if (!item || result() == QDialog::Accepted) return;
    ChosenParameter = item->text();
    accept();
}

void TfrmSelectEmailPar::Button1Click(QPushButton* clicked) {
    ChosenParameter = clicked->text();
    accept();
}

void TfrmSelectEmailPar::Button2Click() { reject(); }

void TfrmSelectEmailPar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

QString SelectEmailParameter(const QStringList& moreCaptions) {
    QString result;
    ui::showModal(
        frmSelectEmailPar, [&] { return std::make_unique<TfrmSelectEmailPar>(moreCaptions); },
        [&](TfrmSelectEmailPar& picker) { result = picker.ChosenParameter; });
    return result;
}
