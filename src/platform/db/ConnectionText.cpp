/*
 * Builds and reads the connection text, a list of key=value pairs split at semicolons. Parsing
 * goes pair by pair, with one flag per key to catch repeats, and only after the last pair checks
 * that the required keys were there and that their values are acceptable. Each fault found ends in
 * refuse, which throws, so a caller gets complete settings or none.
 */
#include "platform/db/ConnectionText.h"

#include "platform/db/DbError.h"

#include <QStringList>

namespace db {
namespace {

[[noreturn]] void refuse(const QString& reason) {
    throw DbError(QStringLiteral("Invalid connection text: %1").arg(reason).toStdString());
}

bool sameKey(const QString& key, const char* expected) {
    return key.compare(QLatin1StringView(expected), Qt::CaseInsensitive) == 0;
}

void setOnce(QString& target, bool& seen, const QString& key, const QString& value) {
    if (seen) refuse(QStringLiteral("the key '%1' is given twice").arg(key));
    seen = true;
    target = value;
}

}  // namespace

QString connectionTextFor(const QString& path) {
    // The path is joined on after arg has run, so a "%1" in a file name stays as written.
    return QStringLiteral("Provider=%1;Data Source=").arg(QLatin1StringView(kJetProvider)) + path +
           QStringLiteral(";Persist Security Info=False");
}

ConnectionSettings parseConnectionText(const QString& text) {
    ConnectionSettings settings;
    bool seenProvider = false;
    bool seenDataSource = false;
    bool seenPersist = false;
    QString persist;
    const QStringList pairs = text.split(QLatin1Char(';'));
    for (const QString& pair : pairs) {
        if (pair.trimmed().isEmpty()) continue;
        // Splits at the first '=' only, so "Data Source=C:\a=b.mdb" gives the path "C:\a=b.mdb".
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0) refuse(QStringLiteral("'%1' is not of the form key=value").arg(pair));
        const QString key = pair.left(equals).trimmed();
        const QString value = pair.mid(equals + 1);
        if (sameKey(key, "Provider"))
            setOnce(settings.provider, seenProvider, key, value);
        else if (sameKey(key, "Data Source"))
            setOnce(settings.dataSource, seenDataSource, key, value);
        else if (sameKey(key, "Persist Security Info"))
            setOnce(persist, seenPersist, key, value);
        else
            refuse(QStringLiteral("unsupported key '%1'").arg(key));
    }
    if (!seenProvider) refuse(QStringLiteral("no Provider is given"));
    // Blanks around the provider are ignored for the comparison only; the settings keep the value
    // as written.
    if (settings.provider.trimmed().compare(QLatin1StringView(kJetProvider), Qt::CaseInsensitive) !=
        0) {
        refuse(QStringLiteral("the provider '%1' is not supported; only %2 is")
                   .arg(settings.provider, QLatin1StringView(kJetProvider)));
    }
    if (!seenDataSource || settings.dataSource.isEmpty())
        refuse(QStringLiteral("no Data Source (database file) is given"));
    // An accepted value is checked and then dropped, as the settings have no place for it.
    if (seenPersist && !sameKey(persist.trimmed(), "True") && !sameKey(persist.trimmed(), "False"))
        refuse(QStringLiteral("Persist Security Info must be True or False"));
    return settings;
}

}  // namespace db
