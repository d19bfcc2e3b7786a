#include "ScratchDatabase.h"

#include "common/uGeneralCalcs.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace {

// OpenQuery and CloseQuery on a real, new database file.
class QueryOpenCloseTest : public ::testing::Test {
protected:
    void SetUp() override {
        con.setConnectionString(database.connectionText());
        con.open();
        clients.addSqlLine(QStringLiteral("select * from tblClients"));
    }

    testsupport::ScratchDatabase database;
    db::Connection con;
    db::Query clients{&con};
};

TEST_F(QueryOpenCloseTest, OpenLeavesAnOpenQueryWithItsPendingRecord) {
    OpenQuery(clients);
    ASSERT_TRUE(clients.isOpen());
    clients.append();
    clients.setValue(QStringLiteral("FullName"), QStringLiteral("Anna Berg"));
    OpenQuery(clients);
    EXPECT_EQ(clients.state(), db::QueryState::Inserting) << "the pending record is kept";
    EXPECT_EQ(clients.asString(QStringLiteral("FullName")), QStringLiteral("Anna Berg"));
}

TEST_F(QueryOpenCloseTest, CloseDropsThePendingRecordAndIsHarmlessWhenClosed) {
    CloseQuery(clients);  // closed already: nothing happens
    EXPECT_FALSE(clients.isOpen());
    OpenQuery(clients);
    clients.append();
    clients.setValue(QStringLiteral("FullName"), QStringLiteral("Anna Berg"));
    CloseQuery(clients);
    EXPECT_FALSE(clients.isOpen());
    EXPECT_EQ(clients.state(), db::QueryState::Closed);
    OpenQuery(clients);
    EXPECT_EQ(clients.recordCount(), 0) << "the dropped record was never written";
}

}  // namespace
