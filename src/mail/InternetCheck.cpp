#include "mail/InternetCheck.h"

#include "platform/net/IcmpEcho.h"
#include "platform/os/MachineSettings.h"

namespace mail {

QString echoHost() {
    const QString stored = os::MachineSettings::echoHost();
    return stored.isEmpty() ? QString::fromLatin1(os::kDefaultEchoHost) : stored;
}

void configureEchoClient(net::IcmpEcho& echo) {
    echo.setHost(echoHost().toStdString());
    echo.setReceiveTimeoutMs(kEchoReceiveTimeoutMs);
}

bool CheckInternetConnection(net::IcmpEcho& echo) {
    try {
        return echo.ping();
    } catch (...) {
        return false;  // every failure means: not reachable
    }
}

}  // namespace mail
