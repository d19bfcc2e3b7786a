#include "startup/uStartUp.h"

#include "forms/Main.h"
#include "forms/uDatabaseLoginFRM.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionText.h"
#include "platform/os/MachineSettings.h"
#include "platform/ui/MessageBoxes.h"

#include <QLineEdit>

const char* const kConnectFailureMessage =
    "Sorry, there was a error connecting to the database.\r\r"
    "Here are some suggestions as to why this might have happened:\r"
    " 1. There might be a problem with the network. Check to see if the network resources "
    "are available.\r"
    " 2. The server computer with the database might be unavailable: try again in a few "
    "minutes.\r"
    " 3. The path you have entered to connect to the database is incorrect\r"
    " 4. The database client libraries might not have been installed on this workstation "
    "correctly or at all.\r\r"
    "The database path attempted was: \r";

namespace {

// Gives `con` the connection text for `path` and opens it; true when it opened. The text
// becomes the attempted text whether or not it opens. Errors are not shown one by one.
bool tryOpen(db::Connection& con, const QString& path, QString& attempted) {
    try {
        if (con.connected()) {
            con.close();
        }
        attempted = db::connectionTextFor(path);
        con.setConnectionString(attempted);
        con.open();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Shows the database location dialog and returns the path in its edit, however it closed.
QString askForPath() {
    TDBLoginFRM dialog(nullptr);
    dialog.exec();
    return dialog.edDBPath->text();
}

}  // namespace

bool ConnectDatabase(db::Connection& con) {
    QString attempted;
    bool opened = false;
    const QString stored = os::MachineSettings::dbPath();
    if (!stored.isEmpty()) {
        opened = tryOpen(con, stored, attempted);
        if (!opened) {
            try {
                con.setConnectionString(QString());
            } catch (const std::exception&) {}
        }
    }
    if (!opened) {
        const QString chosen = askForPath();
        if (!chosen.isEmpty()) {
            opened = tryOpen(con, chosen, attempted);
        }
    }
    if (!opened) {
        ui::showError(QString::fromUtf8(kConnectFailureMessage) + attempted);
    }
    return opened;
}

bool ConnectDatabase() { return ConnectDatabase(frmMain->con); }

bool RunStartUp() { return ConnectDatabase(); }
