#include "common/ClientChecks.h"

#include "common/uGeneralCalcs.h"

#include <QCoreApplication>

namespace {

// In the language of the translations the program installed; as written without any.
QString shown(const char* message) { return QCoreApplication::translate("ClientChecks", message); }

}  // namespace

std::optional<ClientRefusal> checkClient(const QString& fullName, const QString& email) {
    if (fullName.isEmpty())
        return ClientRefusal{
            shown(QT_TRANSLATE_NOOP("ClientChecks",
                                    "There must be a full name entered before saving")),
            "FullName"};
    if (email.isEmpty())
        return ClientRefusal{
            shown(QT_TRANSLATE_NOOP("ClientChecks",
                                    "There must be an email address entered before saving")),
            "Email"};
    if (!IsValidEmail(email))
        return ClientRefusal{
            shown(QT_TRANSLATE_NOOP("ClientChecks",
                                    "The email address is not valid, please try again")),
            "Email"};
    return std::nullopt;
}

namespace {

// The character as a reader sees it: a blank, a control character or a sign in quotes.
QString characterName(QChar c) {
    if (c == u' ') return QStringLiteral("a blank");
    if (c == u'@') return QStringLiteral("a second @");
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
        return QStringLiteral("the control character U+%1")
            .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
    return QStringLiteral("\u201C%1\u201D").arg(c);
}

QString firstForeignCharacter(QStringView text) {
    for (const QChar c : text)
        if (!HasOnlyAddressChars(QStringView(&c, 1))) return characterName(c);
    return {};
}

}  // namespace

QString addressFault(const QString& address) {
    const qsizetype at = address.indexOf(u'@');
    if (at < 0) return QStringLiteral("it has no @");
    if (address.contains(QStringLiteral("..")))
        return QStringLiteral("it has two full stops in a row");
    const QStringView local = QStringView(address).left(at);
    const QStringView domain = QStringView(address).mid(at + 1);
    if (local.isEmpty()) return QStringLiteral("nothing stands before the @");
    if (domain.size() < 4) return QStringLiteral("the part after the @ is too short");
    const qsizetype dot = domain.indexOf(u'.') + 1;  // counted from 1, 0 for none
    if (dot < 2)
        return QStringLiteral("the part after the @ has no full stop after its first character");
    if (dot > domain.size() - 2)
        return QStringLiteral("fewer than two characters follow the first full stop after the @");
    if (const QString foreign = firstForeignCharacter(local); !foreign.isEmpty())
        return QStringLiteral("it holds %1").arg(foreign);
    if (const QString foreign = firstForeignCharacter(domain); !foreign.isEmpty())
        return QStringLiteral("it holds %1").arg(foreign);
    return {};
}
