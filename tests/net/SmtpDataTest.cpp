#include "platform/net/SmtpData.h"

#include <gtest/gtest.h>

namespace {

struct DataCase {
    const char* name;
    std::string text;
    std::string wire;
};

TEST(SmtpData, EndsLinesWithCrLfStuffsLeadingDotsAndCloses) {
    const DataCase cases[] = {
        {"plain lines", "a\nb\n", "a\r\nb\r\n.\r\n"},
        {"no final line end", "a\nb", "a\r\nb\r\n.\r\n"},
        {"already CR LF", "a\r\nb\r\n", "a\r\nb\r\n.\r\n"},
        {"single dot line", "x\n.\ny\n", "x\r\n..\r\ny\r\n.\r\n"},
        {"dot then text", ".hidden\n", "..hidden\r\n.\r\n"},
        {"two dots", "..\n", "...\r\n.\r\n"},
        {"dot in the middle stays", "a.b\n .c\n", "a.b\r\n .c\r\n.\r\n"},
        {"empty lines kept", "a\n\n\nb\n", "a\r\n\r\n\r\nb\r\n.\r\n"},
        {"empty text", "", ".\r\n"},
    };
    for (const DataCase& c : cases) {
        EXPECT_EQ(net::smtpDataFromText(c.text), c.wire) << c.name;
    }
}

}  // namespace
