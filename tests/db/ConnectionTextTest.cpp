/*
 * Checks both directions between a database path and its connection text: connectionTextFor builds
 * the text and parseConnectionText takes it apart at ';' into key=value pieces. The builder
 * neither quotes nor checks the path, so it is the parser that refuses a path containing ';'.
 * Tables cover accepted and refused texts, and the last test sends paths through both functions.
 */
#include "platform/db/ConnectionText.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using db::parseConnectionText;

struct GoodText {
    const char* text;
    const char* dataSource;
};

class ConnectionTextAccepted : public testing::TestWithParam<GoodText> {};

TEST_P(ConnectionTextAccepted, GivesThePathAsWritten) {
    const auto settings = parseConnectionText(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(settings.dataSource, QString::fromUtf8(GetParam().dataSource));
}

// Blanks around a key or the provider name are ignored, while those around the path belong to it.
// A piece is divided at its first '=', so "Data Source=/x=y.mdb" gives the path "/x=y.mdb". A ';'
// at the very end is allowed.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConnectionTextAccepted,
    testing::Values(
        GoodText{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/mail.mdb;"
                 "Persist Security Info=False",
                 "/data/mail.mdb"},
        // The path is taken as it stands: blanks and quotes stay.
        GoodText{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source= /data/my mail.mdb ;"
                 "Persist Security Info=False",
                 " /data/my mail.mdb "},
        GoodText{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/data/q.mdb\"", "\"/data/q.mdb\""},
        // Keys in any order and letter case; the provider name in any letter case.
        GoodText{"data source=C:\\Data\\mail.mdb; PROVIDER=microsoft.jet.oledb.4.0 ;",
                 "C:\\Data\\mail.mdb"},
        GoodText{"Persist Security Info=True;Data Source=/x=y.mdb;Provider=Microsoft.Jet.OLEDB.4.0",
                 "/x=y.mdb"}));

struct BadText {
    const char* text;
    // Part of the expected message, so the wording around it may change freely.
    const char* detail;
};

class ConnectionTextRefused : public testing::TestWithParam<BadText> {};

TEST_P(ConnectionTextRefused, SaysWhy) {
    try {
        parseConnectionText(QString::fromUtf8(GetParam().text));
        // FAIL() records the failure and returns; it throws nothing that the handler below could
        // catch.
        FAIL() << "accepted: " << GetParam().text;
    } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().detail), std::string::npos) << e.what();
    }
}

// The rows tell the refusals apart by message. An empty Data Source counts as a missing one.
// "/tmp/a;b=c.mdb" does leave a well-formed second piece, "b=c.mdb", and is refused for its
// unknown key "b" instead. A repeated key is an error, so neither the first nor the last value
// silently wins.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConnectionTextRefused,
    testing::Values(
        BadText{"", "no Provider"},
        BadText{"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/a.mdb",
                "provider 'Microsoft.ACE.OLEDB.12.0' is not supported"},
        BadText{"Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False", "no Data Source"},
        BadText{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=;Persist Security Info=False",
                "no Data Source"},
        // A path with ';' falls apart: its second piece is no key=value pair.
        BadText{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/tmp/a;b.mdb;"
                "Persist Security Info=False",
                "'b.mdb' is not of the form key=value"},
        BadText{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/tmp/a;b=c.mdb",
                "unsupported key 'b'"},
        BadText{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a.mdb;Data Source=/b.mdb",
                "given twice"},
        BadText{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a.mdb;Persist Security Info=0",
                "True or False"}));

TEST(ConnectionTextFor, PathGoesInUnchanged) {
    EXPECT_EQ(db::connectionTextFor(QStringLiteral("C:\\Data\\mail.mdb")),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Data\\mail.mdb;"
                             "Persist Security Info=False"));
    // Even blanks and ';' go in untouched and without an error, although this text could not be
    // parsed again.
    EXPECT_EQ(db::connectionTextFor(QStringLiteral(" a;b ")),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source= a;b ;"
                             "Persist Security Info=False"));
}

// What the builder makes, the parser reads back as the same path; a path with ';' cannot
// smuggle a key in.
TEST(ConnectionTextFor, ParsesBackOrIsRefused) {
    struct Case {
        const char* path;
        bool accepted;
    };
    // The refused paths fail for different reasons. "b.mdb" has no '='. The pieces with Persist
    // Security Info and Provider repeat keys that the builder writes itself, and Extended
    // Properties is a key the parser does not take. The accepted path with blanks and '=' must
    // come back character for character.
    const Case cases[] = {
        {"/data/mail.mdb", true},
        {" /data/my mail=1.mdb ", true},
        {"/tmp/a;b.mdb", false},
        {"/tmp/a.mdb;Persist Security Info=True", false},
        {"/tmp/a.mdb;Provider=Microsoft.Jet.OLEDB.4.0", false},
        {"/tmp/a.mdb;Extended Properties=x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromUtf8(c.path);
        if (c.accepted)
            EXPECT_EQ(parseConnectionText(db::connectionTextFor(path)).dataSource, path);
        else
            EXPECT_THROW(parseConnectionText(db::connectionTextFor(path)), db::DbError);
    }
}

}  // namespace
