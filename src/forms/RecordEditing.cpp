#include "forms/RecordEditing.h"

#include "common/uGeneralCalcs.h"
#include "mail/ShownTexts.h"
#include "platform/db/Query.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/SilentAbort.h"

#include <exception>

#include <QCoreApplication>

QString ExceptionText(const std::exception& e) {
    return QCoreApplication::translate("RecordEditing", "An exception has occured: ") +
           mail::ShownKept(QString::fromUtf8(e.what()));
}

bool HasPendingRecord(const db::Query& query) {
    const db::QueryState state = query.state();
    return state == db::QueryState::Editing || state == db::QueryState::Inserting;
}

void SavePendingRecord(db::Query& query, const QString& savedText) {
    if (!HasPendingRecord(query)) return;
    try {
        query.post();
    } catch (const std::exception& e) {
        if (ui::isSilentAbort(e)) return;
        ui::showWarning(ExceptionText(e));
        query.cancel();
        return;
    }
    ui::showInformation(savedText);
}

bool SavePendingRecordOnClose(db::Query& query) {
    if (HasPendingRecord(query)) {
        const ui::Answer answer = ui::MessageBoxes::show(
            ui::BoxKind::Confirmation,
            QCoreApplication::translate("RecordEditing",
                                        "Do you want to save your record changes?"));
        if (answer == ui::Answer::Cancel) return false;
        if (answer == ui::Answer::Yes) {
            try {
                query.post();
            } catch (const std::exception& e) {
                if (ui::isSilentAbort(e)) return false;
                query.cancel();
            }
        }
    }
    CloseQuery(query);
    return true;
}
