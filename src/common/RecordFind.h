#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Query;
}

// The number of the first record after `afterRecord`, going round to the first record at
// the end, whose text in one of `fields` holds `text` in any case; 0 when none does or the
// text is empty. `afterRecord` 0 starts at the first record.
int FindNextRecord(const db::Query& query, const QStringList& fields, const QString& text,
                   int afterRecord);
