#include "forms/GetText.h"

#include "platform/ui/ModalWindow.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

TfrmGetText* frmGetText = nullptr;

namespace {

// Client area 481 by 73: an edit strip of 32 over a button strip of 41.
constexpr int kClientWidth = 481;
constexpr int kEditStripHeight = 32;
constexpr int kButtonStripHeight = 41;
const QColor kBackground(222, 218, 199);

QPushButton* makeButton(const QString& caption, QWidget* parent, int left) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(left, 8, 75, 25);
    // Enter is handled by the edit alone; no button answers it on its own.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

TfrmGetText::TfrmGetText(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("frmGetText");
    setWindowTitle("Insert Value");
    setFont(QFont("Arial", 8));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    setPalette(colours);

    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    Panel2->setFrameShape(QFrame::NoFrame);
    Panel2->setGeometry(0, 0, kClientWidth, kEditStripHeight);
    dbeText = new QLineEdit(Panel2);
    dbeText->setObjectName("dbeText");
    dbeText->setGeometry(8, 5, 465, 22);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(0, kEditStripHeight, kClientWidth, kButtonStripHeight);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);
    Button1 = makeButton("Save", Panel1, 8);
    Button1->setObjectName("Button1");
    Button2 = makeButton("Cancel", Panel1, 400);
    Button2->setObjectName("Button2");

    // The button strip comes first in the tab order, the edit strip after it.
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, dbeText);

    connect(Button1, &QPushButton::clicked, this, &TfrmGetText::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmGetText::Button2Click);
    // Enter in the edit acts as Save.
    connect(dbeText, &QLineEdit::returnPressed, this, &TfrmGetText::Button1Click);
    FormCreate();
}

void TfrmGetText::FormCreate() {
    setFixedSize(kClientWidth, kEditStripHeight + kButtonStripHeight);
}

void TfrmGetText::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmGetText::FormShow() { dbeText->setFocus(); }

void TfrmGetText::Button1Click() {
    EnteredText = dbeText->text();
    accept();
}

void TfrmGetText::Button2Click() { reject(); }

QString PromptForText(const QString& caption, const QString& initial) {
    QString answer;
    ui::showModal(
        frmGetText,
        [&] {
            auto dialog = std::make_unique<TfrmGetText>();
            dialog->setWindowTitle(caption);
            dialog->dbeText->setText(initial);
            dialog->dbeText->selectAll();
            return dialog;
        },
        [&](TfrmGetText& dialog) { answer = dialog.EnteredText; });
    return answer;
}
