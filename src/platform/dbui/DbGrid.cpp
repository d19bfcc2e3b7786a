#include "platform/dbui/DbGrid.h"

#include "platform/db/Query.h"
#include "platform/dbui/DbGridModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// The row height of the grid's own font; a larger font (or a larger desktop font) gets
// taller rows, so that no cell's text is cut.
constexpr int kRowHeight = 18;
constexpr int kRowTextMargin = 4;
constexpr int kIndicatorWidth = 12;

// Every change of the cursor passes here, whatever made it (keys, mouse, code): the query
// moves first, and the cursor follows only where the query went.
class RecordSelectionModel : public QItemSelectionModel {
public:
    RecordSelectionModel(QAbstractItemModel* model, QObject* parent,
                         std::function<int(int)> moveQuery)
        : QItemSelectionModel(model, parent), moveQuery_(std::move(moveQuery)) {}

    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override {
        QModelIndex target = index;
        if (index.isValid()) {
            const int row = moveQuery_(index.row());
            // A negative row means the query did not make the move, so the cursor stays where it
            // is.
            if (row < 0) return;
            target = model()->index(row, index.column());
        }
        QItemSelectionModel::setCurrentIndex(target, command);
    }

private:
    std::function<int(int)> moveQuery_;
};

// The cell editor: a line edit that hands every keystroke to the query at once, passes the
// grid's keys to the grid, and stops at the field's length. The cursor cell is drawn as
// selected, since the grid has no selection of its own.
class DbGridDelegate : public QStyledItemDelegate {
public:
    explicit DbGridDelegate(DbGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setMaxLength(grid_->gridModel()->maxLength(index.column()));
        auto* self = const_cast<DbGridDelegate*>(this);
        // Committing on each edit means that closing the editor needs no commit of its own.
        connect(edit, &QLineEdit::textEdited, edit, [self, edit] { emit self->commitData(edit); });
        self->openEditor_ = edit;
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        // A commit may bring the same text back here; setting it again would move the text cursor
        // to the end.
        if (edit->text() != text) edit->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // A newer editor may already be remembered when an older one is destroyed, so only the
        // remembered one is cleared.
        if (editor == openEditor_) const_cast<DbGridDelegate*>(this)->openEditor_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    QWidget* openEditor() const { return openEditor_; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index == grid_->currentIndex()) option->state |= QStyle::State_Selected;
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (DbGrid::isGridKey(key)) {
                grid_->handleKey(key);
                key->accept();  // handled here: it must not travel on to the grid again
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    DbGrid* grid_;
    QPointer<QWidget> openEditor_;
};

bool withCtrl(const QKeyEvent* event) { return event->modifiers() & Qt::ControlModifier; }

}  // namespace

DbGrid::DbGrid(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new DbGridDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    setTabKeyNavigation(true);
    setWordWrap(false);
    // Rows of one height keep a grid of any length cheap to lay out and scroll.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fitRowsToFont();
    verticalHeader()->setFixedWidth(kIndicatorWidth);
    verticalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void DbGrid::fitRowsToFont() {
    verticalHeader()->setDefaultSectionSize(
        std::max(kRowHeight, fontMetrics().height() + kRowTextMargin));
}

void DbGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) fitRowsToFont();
}

void DbGrid::setGridModel(DbGridModel* model) {
    model_ = model;
    setModel(model);
    QItemSelectionModel* standard = selectionModel();
    setSelectionModel(
        new RecordSelectionModel(model, this, [this](int row) { return moveQueryTo(row); }));
    delete standard;
    // A column is never narrower than its title, in whatever language and font it shows.
    for (int i = 0; i < model->gridColumns().size(); ++i)
        setColumnWidth(
            i, std::max(model->gridColumns()[i].width, horizontalHeader()->sectionSizeHint(i)));
    db::Query* query = model->query();
    connect(query, &db::Query::currentChanged, this, &DbGrid::followQuery);
    connect(query, &db::Query::opened, this, &DbGrid::followQuery);
    followQuery();
}

int DbGrid::selectedColumn() const { return selectedColumn_; }

void DbGrid::setSelectedColumn(int column) {
    // Remembered even without a current cell, so that followQuery() uses the column once there is
    // a record.
    selectedColumn_ = column;
    const QModelIndex current = currentIndex();
    if (current.isValid())
        selectionModel()->setCurrentIndex(model_->index(current.row(), column),
                                          QItemSelectionModel::NoUpdate);
}

// Returns the row the cursor may go to, or -1 if the move failed. While the rows are changing, or
// if the query is closed or has no such record, the cursor passes without moving the query.
int DbGrid::moveQueryTo(int row) {
    db::Query* query = model_ ? model_->query() : nullptr;
    if (!query || !query->isOpen() || model_->rowsChanging() || row >= query->recordCount())
        return row;
    // Ends the loop between the two directions: when the query has gone to record 5 and
    // followQuery() asks for row 4, there is nothing left to move.
    if (row == query->recordNumber() - 1) return row;
    if (!ui::runAsEvent([&] { query->moveTo(row + 1); })) return -1;
    // Asks the query again, since it may have come to rest on another record than the one
    // requested.
    return query->recordNumber() - 1;
}

void DbGrid::followQuery() {
    db::Query* query = model_->query();
    const int row = query->isOpen() ? query->recordNumber() - 1 : -1;
    if (row < 0 || row >= model_->rowCount()) return;
    const QModelIndex target = model_->index(row, selectedColumn_);
    if (target != currentIndex())
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    scrollTo(target);
}

// Names the keys an open cell editor gives up to the grid. Ctrl+Insert and plain Delete stay with
// the editor, as they have a use in editing text.
bool DbGrid::isGridKey(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F2:
    case Qt::Key_F5:
    case Qt::Key_F8:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    case Qt::Key_Insert: return event->modifiers() == Qt::NoModifier;
    case Qt::Key_Delete: return withCtrl(event);
    default: return false;
    }
}

void DbGrid::keyPressEvent(QKeyEvent* event) { handleKey(event); }

// Remembers the column of each valid cursor move, so that followQuery() keeps it when the record
// changes.
void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid()) selectedColumn_ = current.column();
}

void DbGrid::handleKey(QKeyEvent* event) {
    // The handler sees the key before the grid responds to it; accepting the event there does not
    // stop the grid's own response.
    if (onKeyDown) ui::runAsEvent([&] { onKeyDown(event); });
    bool handled = false;
    ui::runAsEvent([&] { handled = respondToKey(event); });
    if (handled)
        event->accept();
    else
        QTableView::keyPressEvent(event);
}

bool DbGrid::respondToKey(QKeyEvent* event) {
    if (!model_ || !model_->query()->isOpen())
        return event->key() == Qt::Key_Escape;  // never passed on to close the window
    switch (event->key()) {
    case Qt::Key_Escape: abandonRow(); return true;
    case Qt::Key_Insert:
        if (event->modifiers() != Qt::NoModifier) return false;
        insertRow();
        return true;
    case Qt::Key_Down: {
        const int rows = model_->rowCount();
        // Only Down on the last row, or in an empty grid, goes on to append: with 5 rows, row 3
        // leaves the key to the table view and row 4 does not.
        if (rows > 0 && currentIndex().row() < rows - 1) return false;
        appendRowAtEnd();
        return true;
    }
    case Qt::Key_Delete:
        if (!withCtrl(event)) return false;
        deleteRow();
        return true;
    case Qt::Key_F2:
        if (!withCtrl(event) && currentIndex().isValid()) edit(currentIndex());
        return true;
    default: return false;
    }
}

void DbGrid::closeOpenEditor() {
    if (QWidget* editor = static_cast<DbGridDelegate*>(itemDelegate())->openEditor())
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DbGrid::abandonRow() {
    // The editor goes first, so that no open cell still shows text the query has dropped.
    closeOpenEditor();
    model_->query()->cancel();
}

void DbGrid::insertRow() { model_->query()->insert(); }

void DbGrid::appendRowAtEnd() {
    db::Query* query = model_->query();
    if (query->state() == db::QueryState::Inserting && !query->modified())
        return;  // the new row at the end is still untouched
    query->append();
}

void DbGrid::deleteRow() {
    db::Query* query = model_->query();
    if (query->recordCount() == 0) return;
    if (ui::MessageBoxes::show(ui::BoxKind::OkCancel, tr("Delete record?"), this) != ui::Answer::Ok)
        return;
    closeOpenEditor();
    query->remove();
}
