#pragma once

#include <QString>

namespace db { class Query; }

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

// What a window does as it closes. When `query` holds a pending record, asks
// "Do you want to save your record changes?" (Yes, No, Cancel). Yes posts it; a post that
// fails for any reason is cancelled without a message (a validation has shown its own).
// Then the query is closed, which drops whatever is still pending. No answer keeps the
// window open: the caller closes it in every case.
void SavePendingRecordOnClose(db::Query& query);

// True while `query` holds a record being edited or inserted.
bool HasPendingRecord(const db::Query& query);
