#include "common/CsvQt.h"

#include <vector>

void appendCsvRecord(std::string& out, const QStringList& fields) {
    std::vector<std::string> utf8;
    utf8.reserve(static_cast<std::size_t>(fields.size()));
    for (const QString& field : fields) utf8.push_back(field.toStdString());
    appendCsvRecord(out, utf8);
}
