#pragma once

#include "platform/net/MailMessage.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Files and messages shared by the transport tests.
namespace testmessages {

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.path() + "/" + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
}

// Bytes that cover every octet value, so that a transfer encoding that loses any shows.
inline QByteArray binaryBytes(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 256) & 0xff);
    return bytes;
}

inline void address(net::MailMessage& m, const QString& from, const QString& to) {
    m.clear();
    m.setFromAddress(from);
    m.setFromName(from);
    m.setRecipients(to);
}

}  // namespace testmessages
