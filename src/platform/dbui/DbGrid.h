#pragma once

#include <QTableView>
#include <functional>

class DbGridModel;
class QKeyEvent;

// A grid over the records of a query, edited in place with the behaviour operators know
// from data grids:
//  - the grid's cursor row is the query's current record; moving the cursor moves the
//    query, which first settles the record being left (saved when changed, through the
//    query's before-post handler, else abandoned). A refused save keeps the cursor where
//    it was;
//  - typing in a cell opens it and edits the row at once: every keystroke is the query's
//    pending value, so that saving, deleting or closing always sees what is typed;
//  - Escape abandons the row's changes (a new row disappears), Insert starts a new row
//    above the current one, Down on the last row starts a new row at the end (not while
//    that row is itself a new, untouched one), Ctrl+Delete deletes the current row after
//    the OK/Cancel question "Delete record?", F2 without Ctrl opens the current cell;
//  - text cells take no more characters than their field holds.
// The same keys work while a cell's editor has the focus. Errors of the query that these
// actions start are shown as uncaught errors; the silent abort of a refused save shows
// nothing more.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);

    // Shows `model` and follows its query; the grid's columns take the model's widths.
    void setGridModel(DbGridModel* model);
    DbGridModel* gridModel() const { return model_; }

    // The column of the cursor; changing it keeps the record.
    int selectedColumn() const;
    void setSelectedColumn(int column);

    // Runs first for every key the grid handles, before the grid's own response; for the
    // window that owns the grid. An error it throws is shown and the grid still responds.
    std::function<void(QKeyEvent*)> onKeyDown;

    // True while a cell's editor is open.
    bool cellEditorOpen() const { return state() == QAbstractItemView::EditingState; }

    // True for the keys that the grid handles even while a cell's editor has the focus.
    static bool isGridKey(const QKeyEvent* event);
    // Handles a key as if pressed on the grid (the cell editors pass theirs here).
    void handleKey(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;  // a new font: rows as tall as its text
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void fitRowsToFont();
    // Moves the query to `row`; returns the row the query stands on afterwards, or -1 when
    // the move was refused.
    int moveQueryTo(int row);
    void followQuery();
    // The grid's own response to a key; false when it is left to the table view.
    bool respondToKey(QKeyEvent* event);
    void abandonRow();
    void insertRow();
    void appendRowAtEnd();
    void deleteRow();
    void closeOpenEditor();

    DbGridModel* model_ = nullptr;
    int selectedColumn_ = 0;
};
