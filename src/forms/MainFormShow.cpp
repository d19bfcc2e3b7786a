#include "data/MailSettings.h"
#include "forms/Main.h"

// The settings cache is first filled when the main window appears, once the database
// connection is open.
void TfrmMain::FormShow() { LoadMailSettings(qrSetup); }
