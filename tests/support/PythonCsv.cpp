#include "PythonCsv.h"

#include "ToolProcess.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const char* const kReadScript =
    "import csv, json, sys\n"
    "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
    "    json.dump(list(csv.reader(f)), sys.stdout)\n";

}  // namespace

QList<QStringList> readCsvWithPython(const QString& path) {
    const QByteArray json =
        runTool("/usr/bin/python3", {"-c", QString::fromLatin1(kReadScript), path});
    QList<QStringList> records;
    for (const QJsonValue& record : QJsonDocument::fromJson(json).array()) {
        QStringList fields;
        for (const QJsonValue& field : record.toArray()) fields.append(field.toString());
        records.append(fields);
    }
    return records;
}
