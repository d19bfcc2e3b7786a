#include "TestDatabase.h"

#include "Fixtures.h"
#include "ScratchDatabase.h"
#include "platform/db/ConnectionText.h"

#include <QFile>
#include <stdexcept>

TestDatabase::TestDatabase(const QString& fixtureName) {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    path_ = dir_.filePath(fixtureName);
    if (!QFile::copy(fixturePath(fixtureName), path_))
        throw std::runtime_error("cannot copy " + fixtureName.toStdString());
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    connect();
}

TestDatabase::TestDatabase(New) {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    path_ = dir_.filePath(QStringLiteral("clients.mdb"));
    testsupport::ScratchDatabase::at(path_);
    connect();
}

void TestDatabase::connect() {
    connection_ = std::make_unique<db::Connection>();
    connection_->setConnectionString(connectionText(path_));
    connection_->open();
}

QString TestDatabase::connectionText(const QString& path) { return db::connectionTextFor(path); }

QString TestDatabase::fixturePath(const QString& fixtureName) {
    return QString::fromStdString(testsupport::fixturePath(fixtureName.toStdString()).string());
}
