#include "forms/Main.h"
#include "mail/InternetCheck.h"
#include "platform/net/IcmpEcho.h"
#include "platform/ui/MessageBoxes.h"

bool TfrmMain::CheckInternetConnection() {
    // The echo host is read at each check, so that a changed setting applies at once.
    mail::configureEchoClient(*iClient);
    const bool reachable = mail::CheckInternetConnection(*iClient);
    if (!reachable)
        ui::showWarning(QString::fromLatin1(mail::kNoInternetWarning));
    return reachable;
}
