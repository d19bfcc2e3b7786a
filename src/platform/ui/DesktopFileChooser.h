#pragma once

#include "platform/ui/FileDialogs.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class QWidget;

namespace ui {

// Asks the desktop's own file chooser: the FileChooser of xdg-desktop-portal on the session
// bus, which shows the dialog of whichever desktop runs (GNOME's, KDE's, ...). Waits, modal
// to `parent`'s window, for the person's answer: the chosen paths, empty when cancelled. No
// value when there is no portal to ask (no session bus, no portal on it, or one too old for
// what is asked), so that the caller shows Qt's dialog instead.
std::optional<QStringList> askDesktopFileChooser(QWidget* parent, const AskedFileDialog& choice);

// Receives the portal's answer to one request, the Response signal of its request object
// (QtDBus delivers signals to slots only).
class PortalResponse : public QObject {
    Q_OBJECT
public:
    QStringList paths;  // the local files chosen; empty when cancelled

public slots:
    void response(uint code, const QVariantMap& results);

signals:
    void done();
};

}  // namespace ui
