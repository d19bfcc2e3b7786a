#include "forms/RecipientBar.h"

#include "forms/ui_RecipientBar.h"
#include "mail/RecipientFilterModel.h"
#include "mail/RecipientListModel.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableView>

#include <algorithm>

RecipientBar::RecipientBar(mail::RecipientListModel* recipients, QTableView* list, QWidget* parent)
    : QWidget(parent),
      form_(std::make_unique<Ui::RecipientBar>()),
      recipients_(recipients),
      list_(list),
      shown_(new mail::RecipientFilterModel(recipients, this)) {
    // Two rows: what is shown (find, "Show ticked only", the count), then the tick commands.
    form_->setupUi(this);
    edtFind = form_->edtFind;
    chkTickedOnly = form_->chkTickedOnly;
    lblTicked = form_->lblTicked;
    btnTickShown = form_->btnTickShown;
    btnUntickShown = form_->btnUntickShown;
    btnTickAll = form_->btnTickAll;
    btnUntickAll = form_->btnUntickAll;
    btnInvert = form_->btnInvert;
    fitFindBoxToItsPlaceholder();
    // Ctrl+F reaches the find box from anywhere in the window while the bar is shown.
    auto* findShortcut = new QShortcut(QKeySequence::Find, this);
    connect(findShortcut, &QShortcut::activated, edtFind, [this] {
        edtFind->setFocus(Qt::ShortcutFocusReason);
        edtFind->selectAll();
    });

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
    list_->setTabKeyNavigation(false);  // Tab leaves the list for the next control
    listViewport_ = list_->viewport();
    listViewport_->installEventFilter(this);
    list_->installEventFilter(this);
}

RecipientBar::~RecipientBar() = default;

// The placeholder is the find box's only label: the box is never narrower than the
// placeholder beside the frame, the text margins and the clear button (as wide as the box is
// high), in whatever font and language the bar shows.
void RecipientBar::fitFindBoxToItsPlaceholder() {
    const int frame = edtFind->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edtFind);
    const QMargins margins = edtFind->textMargins();
    const int textMargin = 2;  // QLineEdit's own, each side
    const int clearButton = edtFind->sizeHint().height();
    edtFind->setMinimumWidth(edtFind->fontMetrics().horizontalAdvance(edtFind->placeholderText()) +
                             2 * frame + 2 * textMargin + margins.left() + margins.right() +
                             clearButton + 1);
}

void RecipientBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitFindBoxToItsPlaceholder();
    QWidget::changeEvent(event);
}

void RecipientBar::showTickCount(int ticked, int total) {
    lblTicked->setText(tr("%L1 of %L2 ticked").arg(ticked).arg(total));
}

// Returning true keeps the event from the list; false lets the list handle it as usual.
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
    // A held Space toggles once; its repeats and its release are swallowed without effect.
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) toggleSelectedRows();
    return true;
}

void RecipientBar::toggleSelectedRows() {
    QVector<int> rows;
    // The selection lists cells, not rows: with rows 4 and 2 selected across two columns, 4, 4, 2,
    // 2 becomes 2, 4.
    for (const QModelIndex& cell : list_->selectionModel()->selectedIndexes())
        rows.append(cell.row());
    // With nothing selected, Space falls back to the current row.
    if (rows.isEmpty() && list_->currentIndex().isValid()) rows.append(list_->currentIndex().row());
    // Sorting comes first because `std::unique` drops only neighbouring duplicates.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    shown_->toggleRows(rows);
}
