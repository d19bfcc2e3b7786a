#include "data/MailSettings.h"
#include "forms/EmailClients.h"
#include "forms/Main.h"
#include "forms/SetUp.h"
#include "platform/ui/MessageBoxes.h"

// "E&mail Clients": the decision rests on the database as it is now, so the cache is read
// afresh. Without a settings record the operator is sent to the settings window; the
// composition window does not follow even when settings were saved there.
void TfrmMain::EmailClients1Click() {
    LoadMailSettings(qrSetup);
    if (MailSettings.Loaded != 0) {
        ShowEmailClients();
        return;
    }
    ui::showInformation(QStringLiteral(
        "Run the setup utility to set your email settings before trying to email your clients"));
    ShowSetUp();
}
