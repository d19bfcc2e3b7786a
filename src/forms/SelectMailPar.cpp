#include "forms/SelectMailPar.h"

#include "forms/ui_SelectMailPar.h"
#include "platform/ui/ModalWindow.h"

#include <QKeyEvent>
#include <QPushButton>
#include <memory>

TfrmSelectEmailPar* frmSelectEmailPar = nullptr;

namespace {

const QSize kDesignedSize(287, 172);

}  // namespace

TfrmSelectEmailPar::TfrmSelectEmailPar(QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::TfrmSelectEmailPar>()) {
    form_->setupUi(this);
    Button4 = form_->Button4;
    Button1 = form_->Button1;
    Button3 = form_->Button3;
    Button2 = form_->Button2;
    setFixedSize(kDesignedSize.expandedTo(sizeHint()));

    for (QPushButton* choice : {Button4, Button1, Button3})
        connect(choice, &QPushButton::clicked, this, [this, choice] { Button1Click(choice); });
    connect(Button2, &QPushButton::clicked, this, &TfrmSelectEmailPar::Button2Click);
}

TfrmSelectEmailPar::~TfrmSelectEmailPar() = default;

void TfrmSelectEmailPar::Button1Click(QPushButton* clicked) {
    // The English caption, in any language: the composition window makes the placeholder
    // from it.
    ChosenParameter = clicked->property("parameter").toString();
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

QString SelectEmailParameter() {
    QString result;
    ui::showModal(
        frmSelectEmailPar, [] { return std::make_unique<TfrmSelectEmailPar>(); },
        [&](TfrmSelectEmailPar& picker) { result = picker.ChosenParameter; });
    return result;
}
