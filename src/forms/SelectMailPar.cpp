#include "forms/SelectMailPar.h"

#include "forms/ui_SelectMailPar.h"
#include "platform/ui/ModalWindow.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <memory>

TfrmSelectEmailPar* frmSelectEmailPar = nullptr;

namespace {

const QSize kDesignedSize(287, 172);

// The list of further placeholders sits below the four buttons, as wide as they are, and
// shows up to this many captions before it scrolls.
constexpr int kMoreVisibleRows = 6;

}  // namespace

TfrmSelectEmailPar::TfrmSelectEmailPar(const QStringList& moreCaptions, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::TfrmSelectEmailPar>()) {
    form_->setupUi(this);
    Button4 = form_->Button4;
    Button1 = form_->Button1;
    Button3 = form_->Button3;
    Button2 = form_->Button2;

    for (QPushButton* choice : {Button4, Button1, Button3})
        connect(choice, &QPushButton::clicked, this, [this, choice] { Button1Click(choice); });
    connect(Button2, &QPushButton::clicked, this, &TfrmSelectEmailPar::Button2Click);
    if (!moreCaptions.isEmpty()) addMoreList(moreCaptions);
    setFixedSize(kDesignedSize.expandedTo(sizeHint()));
}

TfrmSelectEmailPar::~TfrmSelectEmailPar() = default;

void TfrmSelectEmailPar::addMoreList(const QStringList& moreCaptions) {
    lstMore = new QListWidget(this);
    lstMore->setObjectName(QStringLiteral("lstMore"));
    lstMore->setAccessibleName(tr("More placeholders"));
    lstMore->addItems(moreCaptions);
    const int rows = std::min<int>(int(moreCaptions.size()), kMoreVisibleRows);
    lstMore->setFixedHeight(rows * lstMore->sizeHintForRow(0) + 2 * lstMore->frameWidth());
    // As wide as the buttons, whatever its captions ask for; 12 pixels below Cancel.
    lstMore->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    form_->ButtonColumn->addSpacing(12);
    form_->ButtonColumn->addWidget(lstMore);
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
    // The English caption, in any language: the composition window makes the placeholder
    // from it.
    ChosenParameter = clicked->property("parameter").toString();
    accept();
}

void TfrmSelectEmailPar::Button2Click() { reject(); }

// Returning without calling the base class keeps QDialog from rejecting on Escape or clicking a
// default button on Enter. Other keys are handled as usual.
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
