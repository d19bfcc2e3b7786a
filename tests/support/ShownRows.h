#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QList>
#include <QStringList>

// Every row a view shows, as its cells' texts.
inline QList<QStringList> shownRows(const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    QList<QStringList> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells.append(model->index(row, column).data().toString());
        rows.append(cells);
    }
    return rows;
}
