#include "platform/db/Connection.h"

#include "platform/db/ConnectionText.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTexts.h"
#include "platform/jet/Database.h"
#include "platform/jet/TableWriter.h"

#include <QFile>

namespace db {

Connection::Connection() = default;

// Defined here, where the two engine classes are complete, because unique_ptr cannot delete a type
// that is only declared.
Connection::~Connection() = default;

void Connection::setConnectionString(const QString& text) {
    if (connected())
        throw DbError("The connection text cannot be changed while the connection is open");
    connectionString_ = text;
}

QString Connection::connectionString() const { return connectionString_; }

void Connection::open() {
    if (connected()) throw DbError("The connection is already open");
    const ConnectionSettings settings = parseConnectionText(connectionString_);
    try {
        database_ = jet::Database::open(QFile::encodeName(settings.dataSource).toStdString(),
                                        jet::OpenMode::ReadOnly);
    } catch (const jet::Error& e) {
        throw DbError(
            QString::fromLatin1(kCannotOpen).arg(QString::fromUtf8(e.what())).toStdString());
    }
}

void Connection::close() {
    writer_.reset();
    database_.reset();
}

bool Connection::connected() const { return database_ != nullptr; }

jet::Database& Connection::database() {
    if (!database_) throw DbError("The connection is not open");
    return *database_;
}

jet::TableWriter& Connection::writer() {
    jet::Database& open = database();
    if (!writer_) {
        try {
            writer_ = std::make_unique<jet::TableWriter>(open.path());
        } catch (const jet::Error& e) {
            throw DbError(
                QString::fromLatin1(kCannotWrite).arg(QString::fromUtf8(e.what())).toStdString());
        }
    }
    return *writer_;
}

}  // namespace db
