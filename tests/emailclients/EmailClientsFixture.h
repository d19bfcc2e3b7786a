#pragma once

#include "BulkTestKit.h"
#include "forms/EmailClients.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/net/IcmpEcho.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// The recipient bar's count as it reads in the locale's digits ("9,996" in English).
inline QString tickedText(int ticked, int total) {
    return QStringLiteral("%L1 of %L2 ticked").arg(ticked).arg(total);
}

// A composition window on a real database file, with the real reachability check (echo
// host from a machine settings file of the test's own) and a real SMTP peer.
class EmailClientsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the bulk peer with `options`; the settings record then points at it.
    void startPeer(const QStringList& options = {});
    // Makes the database, loads the settings cache from it and shows the window.
    void openWindow(const QList<testsupport::Client>& clients, bool withSetup = true);
    // The first half of openWindow: the database, the connection and the settings cache.
    void makeDatabase(const QList<testsupport::Client>& clients, bool withSetup = true);
    // The same over a client table with more Text columns after Email (as a user adds them
    // in Access), the clients given by their columns' values.
    void makeDatabaseWithColumns(const QStringList& columns, const QList<QJsonObject>& clients);
    // The second half: the window over the connection, shown.
    void showWindow();
    // A send log of its own from here on: for the cases of a table, which mail the same
    // clients from the same file and must not find the mailing sent by the case before.
    void useFreshSendLog();
    void connectTo(const testsupport::ScratchDatabase& database, bool withSetup);

    // Sets the machine settings' echo host; the next reachability check reads it.
    void setEchoHost(const QString& host);
    void untick(int row);
    // The "Send Email" tool button, and Yes to the question it asks first.
    void send();
    static bool isSendQuestion(const QString& text);

    QStringList statusLines() const;
    // The texts of the boxes shown, but for the question before Send.
    QStringList boxTexts() const;
    // The envelope recipients of every message the peer accepted, in order.
    QStringList delivered() const;

    QTemporaryDir dir;
    std::unique_ptr<bulktest::BulkPeer> peer;
    testsupport::SetupRow setup = bulktest::loopbackSetup();
    QList<int> ids;
    db::Connection con;
    db::Query qrSetup;
    net::IcmpEcho echo;
    std::unique_ptr<TfrmEmailClients> window;
    int sendLogsUsed = 0;
};
