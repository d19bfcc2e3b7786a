#pragma once

#include <QString>
#include <exception>

namespace db {
class Query;
}

// The two conventions shared by the windows that edit records through a bound query
// (the settings window and the client window).

// The Save button. Nothing happens when `query` holds no pending record. Otherwise the
// record is posted and `savedText` is shown as information. When the post fails:
//  - with the silent abort ("Operation aborted", compared exactly), nothing more is shown
//    and the record stays pending, so that the operator can correct what the validation
//    refused;
//  - with any other error, the warning "An exception has occured: " + its message is shown,
//    then the pending change is cancelled.
void SavePendingRecord(db::Query& query, const QString& savedText);

// What a window does as it closes; returns whether it may close. When `query` holds a
// pending record, asks "Do you want to save your record changes?" (Yes, No, Cancel):
//  - Cancel: nothing changes and the window stays open with the pending record;
//  - Yes: posts it. Refused by a validation (the silent abort, after the validation's own
//    message and with the focus on the refused field): the record stays pending and the
//    window open, so that nothing typed is lost. Refused by the database: cancelled
//    without a message, and the window closes;
//  - No: the window closes.
// When the window closes, the query is closed, which drops whatever is still pending.
bool SavePendingRecordOnClose(db::Query& query);

// True while `query` holds a record being edited or inserted.
bool HasPendingRecord(const db::Query& query);

// "An exception has occured: " followed by the error's message: the words in which the
// windows report an error they caught.
QString ExceptionText(const std::exception& e);
