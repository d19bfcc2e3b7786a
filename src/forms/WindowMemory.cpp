#include "forms/WindowMemory.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {

QSettings userSettings() {
    return QSettings(QSettings::UserScope, QStringLiteral("ORVESSA"), QStringLiteral("Tessaly"));
}

QString columnsKey(const QString& key, int table) {
    return key + QStringLiteral("/Columns%1").arg(table);
}

}  // namespace

void WindowMemory::restore(QWidget& window) const {
    const QSettings settings = userSettings();
    QSize size = settings.value(key + QStringLiteral("/Size"), defaultSize).toSize();
    if (!size.isValid()) size = defaultSize;
    window.resize(size.expandedTo(window.minimumSizeHint()));
    for (int i = 0; i < tables.size(); ++i) {
        const QByteArray state = settings.value(columnsKey(key, i)).toByteArray();
        if (!state.isEmpty()) tables[i]->restoreState(state);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.geometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void WindowMemory::remember(const QWidget& window) const {
    QSettings settings = userSettings();
    // A maximised window keeps the size it returns to when restored, not the screen's.
    const QSize size = window.isMaximized() ? window.normalGeometry().size() : window.size();
    settings.setValue(key + QStringLiteral("/Size"), size);
    for (int i = 0; i < tables.size(); ++i)
        settings.setValue(columnsKey(key, i), tables[i]->saveState());
}
