/*
 * Checks how addressesInRecipientText() turns one line of recipients into bare addresses: commas
 * and semicolons separate items unless quoted, display names and outer blanks are dropped, and
 * empty items vanish. A line break is kept inside its item.
 */
#include "platform/net/RecipientText.h"

#include <gtest/gtest.h>

namespace {

TEST(RecipientText, ReadsTheAddressesOfAListText) {
    struct Case {
        const char* text;
        QStringList addresses;
    };
    const Case cases[] = {
        {"ann@example.com", {"ann@example.com"}},
        {"  ann@example.com  ", {"ann@example.com"}},
        {"", {}},
        {" , ;", {}},
        {"ann@example.com, bob@example.org", {"ann@example.com", "bob@example.org"}},
        {"ann@example.com;bob@example.org", {"ann@example.com", "bob@example.org"}},
        {"Ann Smith <ann@example.com>", {"ann@example.com"}},
        {"\"Smith, Ann\" <ann@example.com>, bob@example.org",
         {"ann@example.com", "bob@example.org"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net::addressesInRecipientText(QString::fromUtf8(c.text)), c.addresses) << c.text;
    }
}

}  // namespace

namespace {

// Cutting the text at the break would leave an address that looks valid, and the message's own
// check for line breaks would find nothing to refuse.
TEST(RecipientText, KeepsAnItemWithALineBreakWholeSoThatItIsRefused) {
    const QStringList found =
        net::addressesInRecipientText("ann@example.com\r\nRCPT TO:<eve@example.net>");
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].contains('\n'));
}

}  // namespace
