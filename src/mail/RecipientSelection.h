#pragma once

#include <QString>
#include <QVector>

namespace db {
class Query;
}

namespace mail {

// The statement of the composition window's client query when it opens: every client in
// the order of full name, then e-mail address.
inline constexpr const char* kAllClientsStatement =
    "select * from tblClients order by fullname, email asc";

// The recipient list as the narrowing reads it: one row per client, in list order, each
// with its tick and the client's ID (the hidden "Key" column).
class RecipientTicks {
public:
    virtual ~RecipientTicks() = default;
    virtual int RowCount() const = 0;
    virtual bool IsTicked(int row) const = 0;
    virtual qint32 KeyOf(int row) const = 0;
};

// The statement that selects the clients with the given IDs, in the list's order:
// select id, fullname, email from tblClients where (id is not null) and ((id = 12) OR
// (id = 40) ) order by fullname, email asc
// With no IDs the group is empty and the database refuses the statement; that is how a run
// with nothing ticked learns of it.
QString NarrowingStatement(const QVector<qint32>& ids);

// Leaves `clients` open on the ticked clients, first record current.
// Some row unticked: `selectedIds` becomes the ticked rows' IDs in list order and the
// query is closed, given the narrowing statement and opened again.
// Every row ticked (an empty list included): the query must list every client, so when an
// earlier run narrowed it, or an error closed it, it gets back the full statement and is
// opened; an open query on the full statement is left exactly as it is. `selectedIds` is
// not touched then.
// Database errors pass to the caller; the query may then be left closed.
void FilterCheckedRecipients(db::Query& clients, const RecipientTicks& ticks,
                             QVector<qint32>& selectedIds);

}  // namespace mail
