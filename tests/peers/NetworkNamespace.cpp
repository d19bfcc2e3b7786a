#include "NetworkNamespace.h"

#include <linux/capability.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <QFile>
#include <QProcess>

namespace testpeers {

bool shell(const QString& command, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    const bool finished = process.waitForFinished(20000);
    if (output) *output = QString::fromUtf8(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool enterOwnNetworkNamespace(QString* why) {
    if (::geteuid() != 0) {
        if (why) *why = QStringLiteral("network namespaces need root");
        return false;
    }
    if (::unshare(CLONE_NEWNET) != 0) {
        if (why) *why = QStringLiteral("unshare(CLONE_NEWNET) failed");
        return false;
    }
    QString output;
    if (!shell(QStringLiteral("ip link set lo up"), &output)) {
        if (why) *why = QStringLiteral("ip link set lo up failed: ") + output;
        return false;
    }
    return true;
}

bool addOutsideAddress(QString* why) {
    QString output;
    if (shell(QStringLiteral("ip addr add %1/32 dev lo").arg(QLatin1String(kOutsideAddress)),
              &output))
        return true;
    if (why) *why = QStringLiteral("ip addr add failed: ") + output;
    return false;
}

bool setPingGroupRange(const char* range) {
    QFile file(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"));
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(range) > 0;
}

bool dropRawSocketCapability() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    data[CAP_NET_RAW / 32].effective &= ~(1u << (CAP_NET_RAW % 32));
    data[CAP_NET_RAW / 32].permitted &= ~(1u << (CAP_NET_RAW % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace testpeers
