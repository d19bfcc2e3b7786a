#include "forms/Main.h"
#include "mail/InternetCheck.h"
#include "platform/net/IcmpEcho.h"

bool TfrmMain::CheckInternetConnection() {
    // The echo host is read at each check, so that a changed setting applies at once.
    mail::configureEchoClient(*iClient);
    return mail::CheckInternetConnection(*iClient);
}
