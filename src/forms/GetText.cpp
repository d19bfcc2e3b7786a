#include "forms/GetText.h"

#include "forms/ui_GetText.h"
#include "platform/ui/ModalWindow.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

TfrmGetText* frmGetText = nullptr;

namespace {

const QSize kDesignedSize(481, 73);

}  // namespace

TfrmGetText::TfrmGetText(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      form_(std::make_unique<Ui::TfrmGetText>()) {
    form_->setupUi(this);
    Panel2 = form_->Panel2;
    dbeText = form_->dbeText;
    Panel1 = form_->Panel1;
    Button1 = form_->Button1;
    Button2 = form_->Button2;
    // The white button strip of the design is the palette's base colour (white in a light
    // theme), so that a dark theme keeps its text readable.
    Panel1->setBackgroundRole(QPalette::Base);

    connect(Button1, &QPushButton::clicked, this, &TfrmGetText::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmGetText::Button2Click);
    // Enter in the edit acts as Save.
    connect(dbeText, &QLineEdit::returnPressed, this, &TfrmGetText::Button1Click);
    FormCreate();
}

TfrmGetText::~TfrmGetText() = default;

void TfrmGetText::FormCreate() { setFixedSize(kDesignedSize.expandedTo(sizeHint())); }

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
