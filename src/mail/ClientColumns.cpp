#include "mail/ClientColumns.h"

#include "mail/MergeValues.h"
#include "platform/db/Query.h"

namespace mail {

namespace {

constexpr const char* kEveryColumnStatement = "select * from tblClients";

}  // namespace

ClientColumns ClientColumns::Read(db::Connection& connection) {
    db::Query query(&connection);
    query.addSqlLine(QString::fromLatin1(kEveryColumnStatement));
    query.open();
    ClientColumns read;
    read.columns_ = query.fieldNames();
    QStringList values;
    for (query.first(); !query.eof(); query.next()) {
        values.clear();
        for (const QString& column : read.columns_) values.append(query.asString(column));
        read.byId_.insert(qint32(query.asInteger(QStringLiteral("ID"))),
                          ColumnValues(read.columns_, values));
    }
    query.close();
    return read;
}

QStringList ClientTableColumns(db::Connection& connection) {
    db::Query query(&connection);
    query.addSqlLine(QString::fromLatin1(kEveryColumnStatement));
    query.open();
    const QStringList columns = query.fieldNames();
    query.close();
    return columns;
}

}  // namespace mail
