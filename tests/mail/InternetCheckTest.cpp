#include "NetworkNamespace.h"
#include "mail/InternetCheck.h"
#include "platform/net/IcmpEcho.h"
#include "platform/os/MachineSettings.h"
#include "platform/ui/MessageBoxes.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// In a network namespace of its own: 127.0.0.1 answers, 127.0.0.2 drops echo requests and
// 127.0.0.3 answers them with host-unreachable. Boxes are recorded, so that a box the
// check showed would be seen: the front ends show the warning, the check never does.
class InternetCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        if (!testpeers::enterOwnNetworkNamespace(&why))
            GTEST_SKIP() << "no network namespace: " << why.toStdString();
        QString output;
        if (!testpeers::shell(
                "nft add table ip checktest && "
                "nft 'add chain ip checktest input { type filter hook input priority 0; }' && "
                "nft add rule ip checktest input ip daddr 127.0.0.2 icmp type echo-request drop && "
                "nft add rule ip checktest input ip daddr 127.0.0.3 icmp type echo-request "
                "reject with icmp type host-unreachable",
                &output)) {
            GTEST_SKIP() << "nftables not usable here: " << output.toStdString();
        }
        qputenv("XDG_CONFIG_DIRS", settingsDir_.path().toUtf8());
        ui::MessageBoxes::setScripted(true);
        ui::MessageBoxes::clearShown();
    }

    void setEchoHost(const char* host) {
        ASSERT_TRUE(os::MachineSettings::writeString("EchoHost", host));
    }

    // What one check answers, with the boxes it showed.
    bool check() {
        net::IcmpEcho echo;
        mail::configureEchoClient(echo);
        return mail::CheckInternetConnection(echo);
    }

    QTemporaryDir settingsDir_;
};

TEST_F(InternetCheckTest, AnswersFalseWithoutABoxWhenTheEchoHostDoesNotAnswer) {
    struct Case {
        const char* host;
        bool reachable;
    };
    const Case cases[] = {
        {"127.0.0.1", true},   // answers
        {"127.0.0.3", false},  // host unreachable
        {"127.0.0.2", false},  // silent: the 2000 ms pass
        {"localhost", false},  // not a numeric address: nothing is resolved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        ui::MessageBoxes::clearShown();
        setEchoHost(c.host);
        EXPECT_EQ(check(), c.reachable);
        EXPECT_TRUE(ui::MessageBoxes::shown().isEmpty());
    }
}

TEST_F(InternetCheckTest, EchoHostDefaultsToAPublicAddressWithTheTwoSecondWait) {
    net::IcmpEcho echo;
    mail::configureEchoClient(echo);
    EXPECT_EQ(echo.host(), os::kDefaultEchoHost);
    EXPECT_EQ(echo.receiveTimeoutMs(), 2000);
    setEchoHost("127.0.0.9");
    mail::configureEchoClient(echo);
    EXPECT_EQ(echo.host(), "127.0.0.9");
}

TEST_F(InternetCheckTest, NoIcmpSocketMeansFalse) {
    setEchoHost("127.0.0.1");
    ASSERT_TRUE(testpeers::setPingGroupRange("1 0"));
    ASSERT_TRUE(testpeers::dropRawSocketCapability());
    EXPECT_FALSE(check());
    EXPECT_TRUE(ui::MessageBoxes::shown().isEmpty());
}

}  // namespace
