#include "SystemTrustStore.h"

#include "NetworkNamespace.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <QFile>
#include <QTemporaryDir>

namespace testpeers {
namespace {

const char kSystemStore[] = "/etc/ssl/certs";

bool failed(QString* why, const QString& reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

bool trustThroughSystemStoreOnly(const QString& caPem, QString* why) {
    if (::geteuid() != 0) return failed(why, "a private mount namespace needs root");
    static QTemporaryDir copy;
    QString output;
    if (!copy.isValid() ||
        !shell(QStringLiteral("cp -a %1/. '%2' && cp '%3' '%2/tessaly-test-ca.pem' && "
                              "openssl rehash '%2'")
                   .arg(kSystemStore, copy.path(), caPem),
               &output)) {
        return failed(why, "the copy of the system's store could not be made: " + output);
    }
    if (::unshare(CLONE_NEWNS) != 0) return failed(why, "unshare(CLONE_NEWNS) failed");
    // Private from here on: the bind mount below must not reach the rest of the machine.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(copy.path().toLocal8Bit().constData(), kSystemStore, nullptr, MS_BIND, nullptr) !=
            0) {
        return failed(why, "the copy could not be mounted over /etc/ssl/certs");
    }
    return true;
}

}  // namespace testpeers
