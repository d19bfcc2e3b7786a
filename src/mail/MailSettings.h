#pragma once

#include <QString>

namespace db {
class Query;
}

namespace mail {

// The in-memory copy of the outgoing-mail settings record of tblSetup, shared by the
// whole program. Readers use the members directly. Between loads it does not follow the
// database: a change made to tblSetup elsewhere shows at the next LoadMailSettings.
struct MailSettingsValues {
    QString Type;  // authentication type as stored ("None", "Simple Login", ...)
    QString Port;  // decimal text, as typed
    QString Username;
    QString Password;
    QString SMTP;       // outgoing mail server
    QString FromEmail;  // sender address
    qint32 SSL = 0;     // 1 when the server wants a secure connection; copied as stored
    qint32 Loaded = 0;  // 1 when a settings record was found or saved, 0 when none
};

// Empty with Loaded 0 until the first load.
extern MailSettingsValues MailSettings;

// Replaces the cache with the first record that `qrSetup` ("select * from tblSetup")
// returns, or empties it (Loaded 0) when the table has no record. The query is opened
// when closed and closed again afterwards, so that every load reads the table afresh.
// Errors pass to the caller; the values copied before the error keep their new contents,
// the rest and Loaded keep their old ones, and the query stays open.
void LoadMailSettings(db::Query& qrSetup);

// After the settings record has been saved through `qrSetup`: copies its SMTP, Type, Port,
// Username, Password and SSL and sets Loaded to 1. FromEmail keeps the value of the last
// load.
void RefreshMailSettingsFromSaved(const db::Query& qrSetup);

}  // namespace mail
