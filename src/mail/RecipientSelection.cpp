#include "mail/RecipientSelection.h"

#include "common/uGeneralCalcs.h"
#include "platform/db/Query.h"

namespace mail {

QString NarrowingStatement(const QVector<qint32>& ids) {
    QString text =
        QStringLiteral("select id, fullname, email from tblClients where (id is not null) and (");
    for (int j = 0; j < ids.size(); ++j) {
        text += QStringLiteral("(id = ") + QString::number(ids[j]);
        text += j == ids.size() - 1 ? QStringLiteral(") ") : QStringLiteral(") OR ");
    }
    return text + QStringLiteral(") order by fullname, email asc");
}

namespace {

void reopenWith(db::Query& clients, const QString& statement) {
    CloseQuery(clients);
    clients.clearSql();
    clients.addSqlLine(statement);
    OpenQuery(clients);
}

}  // namespace

void FilterCheckedRecipients(db::Query& clients, const RecipientTicks& ticks,
                             QVector<qint32>& selectedIds) {
    QVector<qint32> ticked;
    bool someUnticked = false;
    const int rows = ticks.RowCount();
    ticked.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        if (ticks.IsTicked(row))
            ticked.append(ticks.KeyOf(row));
        else
            someUnticked = true;
    }

    if (!someUnticked) {
        const QString all = QString::fromLatin1(kAllClientsStatement);
        if (clients.sql() != QStringList{all})
            reopenWith(clients, all);
        else
            OpenQuery(clients);
        return;
    }

    selectedIds = ticked;
    reopenWith(clients, NarrowingStatement(selectedIds));
}

}  // namespace mail
