#include "platform/ui/DesktopFileChooser.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

// The portal's file filters, a(sa(us)): a name the person reads and its patterns, each a
// glob (kind 0) or a MIME type (kind 1).
namespace ui::portal {

struct Pattern {
    uint kind = 0;
    QString text;
};

struct Filter {
    QString name;
    QList<Pattern> patterns;
};

QDBusArgument& operator<<(QDBusArgument& out, const Pattern& pattern) {
    out.beginStructure();
    out << pattern.kind << pattern.text;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Pattern& pattern) {
    in.beginStructure();
    in >> pattern.kind >> pattern.text;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const Filter& filter) {
    out.beginStructure();
    out << filter.name << filter.patterns;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Filter& filter) {
    in.beginStructure();
    in >> filter.name >> filter.patterns;
    in.endStructure();
    return in;
}

}  // namespace ui::portal

Q_DECLARE_METATYPE(ui::portal::Pattern)
Q_DECLARE_METATYPE(ui::portal::Filter)

namespace ui {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
constexpr uint kFirstVersionWithFolders = 3;

QString text(const char* name) { return QString::fromLatin1(name); }

// Qt's dialog matches a filter's patterns whatever the case ("CLIENTS.CSV" is a CSV list);
// the portal's patterns match case by case, so each letter becomes a class of both cases.
QString anyCase(const QString& glob) {
    if (glob.contains(u'[')) return glob;
    QString pattern;
    for (const QChar c : glob) {
        if (c.toLower() == c.toUpper()) {
            pattern += c;
        } else {
            pattern += u'[' + c.toLower() + c.toUpper() + u']';
        }
    }
    return pattern;
}

// "Mailings and messages (*.mailing *.eml);;All files (*)" as the portal's filters; a filter
// without a name in brackets ("*.mdb") is named by its patterns.
QList<portal::Filter> portalFilters(const QString& qtFilter) {
    static const QRegularExpression named(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
    QList<portal::Filter> filters;
    for (const QString& entry : qtFilter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = named.match(entry.trimmed());
        const QString globs = match.hasMatch() ? match.captured(2) : entry;
        portal::Filter filter{match.hasMatch() ? match.captured(1).trimmed() : QString(), {}};
        for (const QString& glob : globs.split(u' ', Qt::SkipEmptyParts)) {
            filter.patterns.append({0, anyCase(glob)});
        }
        if (filter.name.isEmpty()) filter.name = globs.trimmed();
        if (!filter.patterns.isEmpty()) filters.append(filter);
    }
    return filters;
}

// Paths go to the portal as bytes with a closing NUL, in the file system's encoding.
QByteArray pathBytes(const QString& path) { return QFile::encodeName(path).append('\0'); }

QVariantMap requestOptions(const AskedFileDialog& choice, const QString& token) {
    QVariantMap options{{QStringLiteral("handle_token"), token}, {QStringLiteral("modal"), true}};
    if (!choice.save) {
        options.insert(QStringLiteral("multiple"), choice.multiple);
        options.insert(QStringLiteral("directory"), choice.folder);
    }
    const QList<portal::Filter> filters = portalFilters(choice.filter);
    if (!filters.isEmpty()) options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
    // A folder is suggested as it is; a file suggests its folder (when named) and, to save,
    // its name.
    if (choice.startPath.isEmpty()) return options;
    const QFileInfo start(choice.startPath);
    if (start.isDir()) {
        options.insert(QStringLiteral("current_folder"), pathBytes(start.absoluteFilePath()));
        return options;
    }
    if (choice.startPath.contains(u'/')) {
        options.insert(QStringLiteral("current_folder"), pathBytes(start.absolutePath()));
    }
    if (choice.save) options.insert(QStringLiteral("current_name"), start.fileName());
    return options;
}

// The portal's dialog is placed over our window when it knows the window (on X11 by its id).
QString parentWindow(QWidget* parent) {
    if (!parent || QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    return QStringLiteral("x11:%1").arg(parent->window()->winId(), 0, 16);
}

// The request object's path, known before the call: the portal makes it from our unique
// name (without ':' and with '.' as '_') and the token we give.
QString expectedRequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("%1/request/%2/%3").arg(text(kPortalPath), sender, token);
}

// The file chooser's interface version; 0 when no portal answers.
uint fileChooserVersion(const QDBusConnection& bus) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        text(kPortal), text(kPortalPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << text(kFileChooser) << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toUInt();
}

bool subscribe(QDBusConnection& bus, const QString& path, PortalResponse& response, bool on) {
    const char* slot = SLOT(response(uint, QVariantMap));
    const QString signal = QStringLiteral("Response");
    return on ? bus.connect(text(kPortal), path, text(kRequest), signal, &response, slot)
              : bus.disconnect(text(kPortal), path, text(kRequest), signal, &response, slot);
}

// Waits for the answer behind an invisible modal window, as Qt does for a desktop's own
// dialogs: the person's clicks and keys go to the portal's dialog, never to our windows,
// which keep painting. A portal that leaves the bus without answering (it ended, or the
// session did) counts as cancelled.
void waitForAnswer(QWidget* parent, QDBusConnection& bus, PortalResponse& response) {
    QDialog blocker(parent ? parent->window() : nullptr);
    blocker.setObjectName(QStringLiteral("desktopFileChooserWait"));
    blocker.setAttribute(Qt::WA_DontShowOnScreen);
    QObject::connect(&response, &PortalResponse::done, &blocker, &QDialog::accept);
    QDBusServiceWatcher portalGone(text(kPortal), bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&portalGone, &QDBusServiceWatcher::serviceUnregistered, &blocker,
                     &QDialog::reject);
    blocker.exec();
}

void registerPortalTypes() {
    qDBusRegisterMetaType<portal::Pattern>();
    qDBusRegisterMetaType<QList<portal::Pattern>>();
    qDBusRegisterMetaType<portal::Filter>();
    qDBusRegisterMetaType<QList<portal::Filter>>();
}

}  // namespace

void PortalResponse::response(uint code, const QVariantMap& results) {
    constexpr uint kSuccess = 0;  // 1: cancelled by the person, 2: ended otherwise
    if (code == kSuccess) {
        for (const QString& uri : results.value(QStringLiteral("uris")).toStringList()) {
            const QUrl url(uri);
            if (url.isLocalFile()) paths.append(url.toLocalFile());
        }
    }
    emit done();
}

std::optional<QStringList> askDesktopFileChooser(QWidget* parent, const AskedFileDialog& choice) {
    // The switch by which a program or the person turns the desktop's dialogs off.
    if (QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs)) return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    if (choice.folder && fileChooserVersion(bus) < kFirstVersionWithFolders) return std::nullopt;
    registerPortalTypes();

    const QString token = QStringLiteral("tessaly%1").arg(QRandomGenerator::global()->generate());
    PortalResponse response;
    // Subscribed before the call, as the portal asks: its answer may follow the reply at once.
    QString path = expectedRequestPath(bus, token);
    subscribe(bus, path, response, true);
    QDBusMessage call = QDBusMessage::createMethodCall(
        text(kPortal), text(kPortalPath), text(kFileChooser),
        choice.save ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
    call << parentWindow(parent) << choice.title << requestOptions(choice, token);
    const QDBusMessage reply = bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        subscribe(bus, path, response, false);
        return std::nullopt;
    }
    // A portal older than 0.9 names the request object itself.
    const QString handle = qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
    if (handle != path) {
        subscribe(bus, path, response, false);
        path = handle;
        subscribe(bus, path, response, true);
    }
    waitForAnswer(parent, bus, response);
    subscribe(bus, path, response, false);
    return response.paths;
}

}  // namespace ui
