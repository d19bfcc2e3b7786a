// Scaffolding while the windows are being built: each handler moves to the unit of the
// window it opens, and this file goes away when it is empty.
#include "forms/Main.h"
#include "platform/ui/MessageBoxes.h"

void TfrmMain::ListClients1Click() { ui::showInformation("The client window is not built yet"); }
