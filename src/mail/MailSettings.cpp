#include "mail/MailSettings.h"

#include "common/uGeneralCalcs.h"
#include "platform/db/Query.h"

namespace mail {

MailSettingsValues MailSettings;

namespace {

// Nulls read as empty text and as 0 (Query's own rule). Each value is stored as soon as it
// is read, so that an error part-way leaves the earlier values in place.
void CopySharedValues(const db::Query& record) {
    MailSettings.SMTP = record.asString("SMTP");
    MailSettings.Type = record.asString("Type");
    MailSettings.Port = record.asString("Port");
    MailSettings.Username = record.asString("Username");
    MailSettings.Password = record.asString("Password");
}

void ClearMailSettings() {
    MailSettings.SMTP.clear();
    MailSettings.Type.clear();
    MailSettings.Port.clear();
    MailSettings.Username.clear();
    MailSettings.Password.clear();
    MailSettings.FromEmail.clear();
    MailSettings.SSL = 0;
    MailSettings.Loaded = 0;
}

}  // namespace

void LoadMailSettings(db::Query& qrSetup) {
    OpenQuery(qrSetup);
    if (qrSetup.recordCount() <= 0) {
        ClearMailSettings();
    } else {
        CopySharedValues(qrSetup);
        MailSettings.FromEmail = qrSetup.asString("FromEmail");
        MailSettings.SSL = static_cast<qint32>(qrSetup.asInteger("SSL"));
        MailSettings.Loaded = 1;
    }
    CloseQuery(qrSetup);
}

void RefreshMailSettingsFromSaved(const db::Query& qrSetup) {
    CopySharedValues(qrSetup);
    MailSettings.SSL = static_cast<qint32>(qrSetup.asInteger("SSL"));
    MailSettings.Loaded = 1;
}

}  // namespace mail
