#include "mail/MailingClaim.h"

#include "mail/SendLog.h"
#include "mail/ShownTexts.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mail {

namespace {

QString claimFileName(const MailingKey& key) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part : {key.databaseFile, key.from, key.subject, key.digest}) {
        const QByteArray bytes = part.toUtf8();
        hash.addData(QByteArray::number(bytes.size()) + ':' + bytes);
    }
    return QStringLiteral("running-%1.lock")
        .arg(QString::fromLatin1(hash.result().toHex().left(32)));
}

// The holder writes its two lines just after it takes the lock, so a run refused in between
// finds the file empty or half written: it waits for both lines a little (at most ~1 s).
QStringList holderLines(int fd) {
    QStringList lines;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char text[200] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        lines = QString::fromUtf8(text, n > 0 ? int(n) : 0).split(QLatin1Char('\n'));
        if (lines.size() >= 3) break;  // "pid\nstart\n" splits into three
        ::usleep(10000);
    }
    return lines;
}

std::string cannotBeClaimed(const QString& path) {
    return Shown(QT_TRANSLATE_NOOP("mail", "the mailing cannot be claimed: %1"))
        .arg(path)
        .toStdString();
}

std::string holderOf(int fd) {
    const QStringList lines = holderLines(fd);
    return Shown(QT_TRANSLATE_NOOP("mail",
                                   "This mailing is already being sent by process %1, started "
                                   "%2. Nothing was sent; wait until that run has ended, or "
                                   "stop it."))
        .arg(lines.value(0, QStringLiteral("?")), lines.value(1, QStringLiteral("?")))
        .toStdString();
}

bool sameFile(int fd, const QByteArray& path) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

MailingClaim::MailingClaim(const QString& folder, const MailingKey& key)
    : path_(folder + QLatin1Char('/') + claimFileName(key)) {
    const QByteArray name = QFile::encodeName(path_);
    // A holder that ends removes its file; one that finds the file gone after locking it
    // (or replaced) tries again on the new one. Bounded: each turn means another run ended.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error(cannotBeClaimed(path_) + ": " + std::strerror(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const std::string holder = holderOf(fd);
            ::close(fd);
            throw MailingAlreadyRunning(holder);
        }
        if (!sameFile(fd, name)) {
            ::close(fd);
            continue;
        }
        const QByteArray holder = QByteArray::number(qint64(::getpid())) + '\n' +
                                  QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() +
                                  '\n';
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, holder.constData(), size_t(holder.size()), 0) != holder.size()) {
            ::close(fd);
            throw std::runtime_error(cannotBeClaimed(path_));
        }
        fd_ = fd;
        return;
    }
    throw std::runtime_error(cannotBeClaimed(path_));
}

MailingClaim::~MailingClaim() {
    // Removed while still locked, so that no other run locks a file about to vanish.
    ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
}

}  // namespace mail
