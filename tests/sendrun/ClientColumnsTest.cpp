// The client table's other columns, read for the placeholders that name them, from a table
// with columns added as a user adds them in Access.

#include "ScratchDatabase.h"
#include "TempFolder.h"
#include "mail/ClientColumns.h"
#include "mail/MergeValues.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientColumns, AddedColumnsAreReadByClientAndOfferedToThePicker) {
    const testsupport::TempFolder folder;
    const QString path = QString::fromStdString(folder.file("clients.mdb").string());
    const auto scratch =
        testsupport::ScratchDatabase::withClientColumns(path, {"Company", "Job Title", "Phone"});
    const QList<int> ids =
        scratch.addClientRows({{{"FullName", "Ann Ash"},
                                {"Email", "ann@example.com"},
                                {"Company", "Ash & Sons"},
                                {"Job Title", "Buyer"}},
                               {{"FullName", "Bob Bow"}, {"Email", "bob@example.com"}}});
    db::Connection connection;
    connection.setConnectionString(scratch.connectionText());
    connection.open();

    QStringList offered;
    for (const mail::PlaceholderChoice& choice :
         mail::PlaceholderChoices(mail::ClientTableColumns(connection)))
        offered << choice.placeholder;
    EXPECT_EQ(offered, (QStringList{"[FULLNAME]", "[DATE]", "[TIME]", "[FIRSTNAME]", "[LASTNAME]",
                                    "[ID]", "[EMAIL]", "[COMPANY]", "[JOBTITLE]", "[PHONE]"}));

    const mail::ClientColumns columns = mail::ClientColumns::Read(connection);
    const QHash<QString, QString> ann = columns.valuesOf(ids[0]);
    EXPECT_EQ(ann.value("COMPANY"), "Ash & Sons");
    EXPECT_EQ(ann.value("JOBTITLE"), "Buyer");
    EXPECT_EQ(ann.value("ID"), QString::number(ids[0]));
    EXPECT_FALSE(ann.contains("FULLNAME")) << "the full name fills as every mailing fills it";
    const QHash<QString, QString> bob = columns.valuesOf(ids[1]);
    EXPECT_TRUE(bob.contains("COMPANY"));
    EXPECT_EQ(bob.value("COMPANY"), "") << "a null column fills as an empty text";
    EXPECT_TRUE(columns.valuesOf(ids[1] + 100).isEmpty());
}

}  // namespace
