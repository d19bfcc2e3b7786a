#include "common/ClientChecks.h"

#include "common/ShownText.h"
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

// The words of an address's fault, kept English in a list's report and shown translated by
// the import window (shownImportText).
constexpr const char* kBlank = QT_TRANSLATE_NOOP("ClientImport", "a blank");
constexpr const char* kSecondAt = QT_TRANSLATE_NOOP("ClientImport", "a second @");
constexpr const char* kControlCharacter =
    QT_TRANSLATE_NOOP("ClientImport", "the control character U+%1");
constexpr const char* kQuotedSign = QT_TRANSLATE_NOOP("ClientImport", "“%1”");
constexpr const char* kNoAt = QT_TRANSLATE_NOOP("ClientImport", "it has no @");
constexpr const char* kTwoStops =
    QT_TRANSLATE_NOOP("ClientImport", "it has two full stops in a row");
constexpr const char* kNothingBeforeAt =
    QT_TRANSLATE_NOOP("ClientImport", "nothing stands before the @");
constexpr const char* kDomainTooShort =
    QT_TRANSLATE_NOOP("ClientImport", "the part after the @ is too short");
constexpr const char* kNoStopInDomain = QT_TRANSLATE_NOOP(
    "ClientImport", "the part after the @ has no full stop after its first character");
constexpr const char* kShortEnding = QT_TRANSLATE_NOOP(
    "ClientImport", "fewer than two characters follow the first full stop after the @");
constexpr const char* kHolds = QT_TRANSLATE_NOOP("ClientImport", "it holds %1");

constexpr const char* kAddressFaultTexts[] = {
    kBlank,          kSecondAt,       kControlCharacter, kNoAt,  kTwoStops,   kNothingBeforeAt,
    kDomainTooShort, kNoStopInDomain, kShortEnding,      kHolds, kQuotedSign,
};

// The character as a reader sees it: a blank, a control character or a sign in quotes.
QString characterName(QChar c) {
    if (c == u' ') return keptText(kBlank);
    if (c == u'@') return keptText(kSecondAt);
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
        return keptText(kControlCharacter,
                        {QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0')});
    return keptText(kQuotedSign, {QString(c)});
}

QString firstForeignCharacter(QStringView text) {
    for (const QChar c : text)
        if (!HasOnlyAddressChars(QStringView(&c, 1))) return characterName(c);
    return {};
}

}  // namespace

QString addressFault(const QString& address) {
    const qsizetype at = address.indexOf(u'@');
    if (at < 0) return keptText(kNoAt);
    if (address.contains(QStringLiteral(".."))) return keptText(kTwoStops);
    const QStringView local = QStringView(address).left(at);
    const QStringView domain = QStringView(address).mid(at + 1);
    if (local.isEmpty()) return keptText(kNothingBeforeAt);
    if (domain.size() < 4) return keptText(kDomainTooShort);
    const qsizetype dot = domain.indexOf(u'.') + 1;  // counted from 1, 0 for none
    if (dot < 2) return keptText(kNoStopInDomain);
    if (dot > domain.size() - 2) return keptText(kShortEnding);
    if (const QString foreign = firstForeignCharacter(local); !foreign.isEmpty())
        return keptText(kHolds, {foreign});
    if (const QString foreign = firstForeignCharacter(domain); !foreign.isEmpty())
        return keptText(kHolds, {foreign});
    return {};
}

std::span<const char* const> addressFaultTexts() { return kAddressFaultTexts; }
