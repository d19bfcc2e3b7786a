#include "common/RecordFind.h"

#include "platform/db/Query.h"

int FindNextRecord(const db::Query& query, const QStringList& fields, const QString& text,
                   int afterRecord) {
    const int count = query.recordCount();
    if (text.isEmpty() || count == 0) return 0;
    for (int step = 1; step <= count; ++step) {
        const int record = (afterRecord + step - 1) % count + 1;
        for (const QString& field : fields)
            if (query.asStringAt(record, field).contains(text, Qt::CaseInsensitive)) return record;
    }
    return 0;
}
