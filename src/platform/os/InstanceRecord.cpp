#include "platform/os/InstanceRecord.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

namespace os {
namespace {

constexpr off_t kRecordSize = 8;
constexpr off_t kStepLockByte = 0;
constexpr off_t kHolderLockByte = 1;
// A starter reopens the name when the object it opened was removed by its last holder while
// it waited; that can only happen a few times in a row, but the loop stays bounded.
constexpr int kMaxOpenAttempts = 1000;

[[noreturn]] void throwLastError(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

struct flock byteLock(short type, off_t byte) {
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return lock;
}

// Waits for the lock; open-file-description locks conflict between descriptions, even
// within one process.
void waitForLock(int fd, short type, off_t byte) {
    struct flock lock = byteLock(type, byte);
    while (fcntl(fd, F_OFD_SETLKW, &lock) != 0) {
        if (errno != EINTR) {
            throwLastError("Cannot lock the instance record");
        }
    }
}

bool tryLock(int fd, short type, off_t byte) {
    struct flock lock = byteLock(type, byte);
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

void unlock(int fd, off_t byte) {
    struct flock lock = byteLock(F_UNLCK, byte);
    fcntl(fd, F_OFD_SETLK, &lock);
}

InstanceValues readValues(const void* view) {
    const auto* bytes = static_cast<const uchar*>(view);
    return {qFromLittleEndian<qint32>(bytes), qFromLittleEndian<qint32>(bytes + 4)};
}

void writeValues(void* view, const InstanceValues& values) {
    auto* bytes = static_cast<uchar*>(view);
    qToLittleEndian<qint32>(values.windowHandle, bytes);
    qToLittleEndian<qint32>(values.runCount, bytes + 4);
}

void* mapRecord(int fd) {
    void* view = mmap(nullptr, kRecordSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        throwLastError("Cannot map the instance record");
    }
    return view;
}

// Opens the object under `name` with the step lock held, making sure it is still the one
// the name stands for (its last holder may have removed it while this process waited).
int openLocked(const std::string& name) {
    for (int attempt = 0; attempt < kMaxOpenAttempts; ++attempt) {
        const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            throwLastError("Cannot create the instance record " + name);
        }
        try {
            waitForLock(fd, F_WRLCK, kStepLockByte);
        } catch (...) {
            close(fd);
            throw;
        }
        struct stat status;
        if (fstat(fd, &status) == 0 && status.st_nlink > 0) {
            return fd;
        }
        close(fd);
    }
    errno = EAGAIN;
    throwLastError("Cannot open the instance record " + name);
}

}  // namespace

InstanceRecord::InstanceRecord(std::string name) : name_(std::move(name)) {}

InstanceRecord::~InstanceRecord() { release(); }

InstanceRecord::Result InstanceRecord::start(qint32 window, qint32 maxInstances) {
    fd_ = openLocked(name_);
    Result result{Outcome::Refused, {}};
    try {
        const bool noHolder = tryLock(fd_, F_WRLCK, kHolderLockByte);
        if (noHolder && ftruncate(fd_, kRecordSize) != 0) {
            throwLastError("Cannot size the instance record");
        }
        view_ = mapRecord(fd_);
        if (noHolder) {
            result = {Outcome::Created, {window, 1}};
            writeValues(view_, result.values);
            admitted_ = true;
        } else {
            InstanceValues values = readValues(view_);
            if (maxInstances > values.runCount) {
                values = {window, values.runCount + 1};
                writeValues(view_, values);
                admitted_ = true;
                result = {Outcome::Admitted, values};
            } else {
                result = {Outcome::Refused, values};
            }
        }
        // Holder from now on; turns the exclusive test lock into the shared holder lock.
        waitForLock(fd_, F_RDLCK, kHolderLockByte);
    } catch (...) {
        if (view_ != nullptr) {
            munmap(view_, kRecordSize);
            view_ = nullptr;
        }
        close(fd_);
        fd_ = -1;
        admitted_ = false;
        throw;
    }
    unlock(fd_, kStepLockByte);
    return result;
}

void InstanceRecord::release() {
    if (fd_ < 0) {
        return;
    }
    // A failure to wait for the lock leaves the count as it is; the record is still let go.
    try {
        waitForLock(fd_, F_WRLCK, kStepLockByte);
        if (admitted_) {
            InstanceValues values = readValues(view_);
            values.runCount -= 1;
            writeValues(view_, values);
        }
        if (tryLock(fd_, F_WRLCK, kHolderLockByte)) {
            shm_unlink(name_.c_str());  // the last holder: the record ends with it
        }
    } catch (const std::system_error&) {}
    munmap(view_, kRecordSize);
    view_ = nullptr;
    close(fd_);  // drops every lock of this description
    fd_ = -1;
    admitted_ = false;
}

bool InstanceRecord::peek(const std::string& name, InstanceValues* values) {
    const int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool held = false;
    try {
        waitForLock(fd, F_WRLCK, kStepLockByte);
        held = !tryLock(fd, F_WRLCK, kHolderLockByte);
        if (held) {
            void* view = mapRecord(fd);
            *values = readValues(view);
            munmap(view, kRecordSize);
        }
    } catch (const std::system_error&) {
        held = false;
    }
    close(fd);
    return held;
}

std::string recordNameFor(const QString& programPath, uid_t user) {
    QByteArray name = QFile::encodeName(programPath);
    name.replace("/", "");
    name += '@' + QByteArray::number(static_cast<qulonglong>(user));
    if (name.size() > NAME_MAX) {
        const QByteArray hash =
            QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(32);
        name = name.left(NAME_MAX - hash.size() - 1) + '-' + hash;
    }
    return '/' + name.toStdString();
}

}  // namespace os
