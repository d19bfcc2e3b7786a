#pragma once

#include <QList>
#include <QSize>
#include <QString>

class QHeaderView;
class QWidget;

// A window's size and its tables' column widths, kept per user between runs in the
// program's settings file for the user (~/.config/ORVESSA/Tessaly.conf), under the window's
// own key.
struct WindowMemory {
    QString key;                 // e.g. "ClientAdd"
    QSize defaultSize;           // the size a first start opens at
    QList<QHeaderView*> tables;  // the headers whose column widths are kept

    // Opens at the remembered size (the default size at first), never smaller than the
    // window's content needs, with the remembered column widths, centred on the screen.
    void restore(QWidget& window) const;
    // Keeps the window's size and its column widths for the next time it opens.
    void remember(const QWidget& window) const;
};
