#include "forms/RecipientBar.h"

#include "mail/RecipientFilterModel.h"
#include "mail/RecipientListModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

RecipientBar::RecipientBar(mail::RecipientListModel* recipients, QTableView* list, QWidget* parent)
    : QWidget(parent),
      recipients_(recipients),
      list_(list),
      shown_(new mail::RecipientFilterModel(recipients, this)) {
    setObjectName(QStringLiteral("RecipientBar"));
    // Two rows: what is shown (find, "Show ticked only", the count), then the tick commands.
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    auto* shownRow = new QHBoxLayout;
    commandRow_ = new QHBoxLayout;
    rows->addLayout(shownRow);
    rows->addLayout(commandRow_);
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setPlaceholderText(QStringLiteral("Find name or address"));
    edtFind->setClearButtonEnabled(true);
    shownRow->addWidget(edtFind, 1);
    chkTickedOnly = new QCheckBox(QStringLiteral("Show ticked only"), this);
    chkTickedOnly->setObjectName(QStringLiteral("chkTickedOnly"));
    shownRow->addWidget(chkTickedOnly);
    lblTicked = new QLabel(this);
    lblTicked->setObjectName(QStringLiteral("lblTicked"));
    shownRow->addWidget(lblTicked);
    btnTickShown = addButton("btnTickShown", QStringLiteral("Tick shown"));
    btnUntickShown = addButton("btnUntickShown", QStringLiteral("Untick shown"));
    btnTickAll = addButton("btnTickAll", QStringLiteral("Tick all"));
    btnUntickAll = addButton("btnUntickAll", QStringLiteral("Untick all"));
    btnInvert = addButton("btnInvert", QStringLiteral("Invert"));
    commandRow_->addStretch(1);

    connect(edtFind, &QLineEdit::textChanged, shown_, &mail::RecipientFilterModel::setFindText);
    connect(btnTickShown, &QPushButton::clicked, this, [this] { shown_->setShownTicked(true); });
    connect(btnUntickShown, &QPushButton::clicked, this, [this] { shown_->setShownTicked(false); });
    connect(btnTickAll, &QPushButton::clicked, this, [this] { recipients_->setAllTicked(true); });
    connect(btnUntickAll, &QPushButton::clicked, this,
            [this] { recipients_->setAllTicked(false); });
    connect(btnInvert, &QPushButton::clicked, this, [this] { recipients_->invertTicks(); });
    connect(chkTickedOnly, &QCheckBox::toggled, shown_, &mail::RecipientFilterModel::setTickedOnly);
    connect(shown_, &mail::RecipientFilterModel::tickCountChanged, this,
            &RecipientBar::showTickCount);
    showTickCount(shown_->tickedCount(), recipients_->RowCount());

    // Several whole rows can be selected so that Space ticks them together.
    list_->setModel(shown_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listViewport_ = list_->viewport();
    listViewport_->installEventFilter(this);
    list_->installEventFilter(this);
}

QPushButton* RecipientBar::addButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    commandRow_->addWidget(button);
    return button;
}

void RecipientBar::showTickCount(int ticked, int total) {
    lblTicked->setText(QStringLiteral("%1 of %2 ticked").arg(ticked).arg(total));
}

bool RecipientBar::eventFilter(QObject* watched, QEvent* event) {
    // The viewport is compared as it was when the filter was installed: while the window is
    // torn down the list may already be partly destroyed, and must not be asked for it.
    if (watched == listViewport_) return handleListClick(event);
    if (watched == list_) return handleListKey(event);
    return QWidget::eventFilter(watched, event);
}

// The whole cell of the tick column toggles, not only its small box; the press toggles and
// selects the row, and the release is kept from the box, which would toggle it back.
bool RecipientBar::handleListClick(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex cell = list_->indexAt(mouse->position().toPoint());
    if (mouse->button() != Qt::LeftButton || !cell.isValid() ||
        cell.column() != mail::RecipientListModel::EmailColumn)
        return false;
    if (type != QEvent::MouseButtonRelease) {
        list_->setFocus(Qt::MouseFocusReason);
        list_->selectionModel()->setCurrentIndex(
            cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        shown_->toggleRows({cell.row()});
    }
    return true;
}

bool RecipientBar::handleListKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier) return false;
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) toggleSelectedRows();
    return true;
}

void RecipientBar::toggleSelectedRows() {
    QVector<int> rows;
    for (const QModelIndex& cell : list_->selectionModel()->selectedIndexes())
        rows.append(cell.row());
    if (rows.isEmpty() && list_->currentIndex().isValid()) rows.append(list_->currentIndex().row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    shown_->toggleRows(rows);
}
