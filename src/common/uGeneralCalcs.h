#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Query;
}

// Plausibility test of an e-mail address.
bool IsValidEmail(const QString& address);
// True when every character of `text` may stand in an address.
bool HasOnlyAddressChars(QStringView text);
// `text` cut at every occurrence of `delimiter`.
QStringList SplitText(const QString& text, const QString& delimiter);

// Opens `query` when it is closed; an open query is left as it is.
void OpenQuery(db::Query& query);
// Closes `query` when it is open, dropping any pending change.
void CloseQuery(db::Query& query);
