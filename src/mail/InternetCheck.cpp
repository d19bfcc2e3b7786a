#include "mail/InternetCheck.h"

#include "platform/net/IcmpEcho.h"
#include "platform/os/MachineSettings.h"
#include "platform/ui/MessageBoxes.h"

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
    bool reachable = false;
    try {
        reachable = echo.ping();
    } catch (...) {
        reachable = false;  // every failure means: not reachable
    }
    if (!reachable) ui::showWarning(QString::fromLatin1(kNoInternetWarning));
    return reachable;
}

}  // namespace mail
