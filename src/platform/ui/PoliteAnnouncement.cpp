#include "platform/ui/PoliteAnnouncement.h"

#include <QAccessible>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>
#endif

namespace ui {

namespace {

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)

// The name under which Qt's bridge keeps its connection to the accessibility bus, and the
// prefix of the paths it gives accessible objects there (the AT-SPI convention).
constexpr const char* kBridgeConnection = "a11y";
constexpr const char* kObjectPathPrefix = "/org/a11y/atspi/accessible/";
// AT-SPI's politeness of an announcement (ATSPI_LIVE_POLITE).
constexpr int kPolite = 1;

void sendAnnouncement(QWidget* source, const QString& text) {
    const QDBusConnection bus(QString::fromLatin1(kBridgeConnection));
    if (!bus.isConnected()) return;  // no accessibility bus: nobody to tell
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(source);
    if (!accessible) return;
    const QString path =
        QString::fromLatin1(kObjectPathPrefix) + QString::number(QAccessible::uniqueId(accessible));
    QDBusMessage signal = QDBusMessage::createSignal(
        path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("Announcement"));
    // kind, detail 1 (the politeness), detail 2, the text, and no further properties.
    signal << QString() << kPolite << 0 << QVariant::fromValue(QDBusVariant(text)) << QVariantMap();
    bus.send(signal);
}

#else

void sendAnnouncement(QWidget* source, const QString& text) {
    QAccessibleAnnouncementEvent event(source, text);
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
}

#endif

}  // namespace

void announcePolitely(QWidget* source, const QString& text) {
    if (!source || text.isEmpty() || !QAccessible::isActive()) return;
    sendAnnouncement(source, text);
}

}  // namespace ui
