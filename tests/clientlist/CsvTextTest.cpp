// Reading lists as spreadsheets write them, and writing lists that spreadsheets read right.
#include "common/CsvText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Records = std::vector<QStringList>;

QByteArray utf16(const QString& text, bool littleEndian) {
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1}
                              : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return bytes;
}

struct ReadCase {
    const char* why;
    QByteArray bytes;
    CsvEncoding encoding;
    char delimiter;
    Records records;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.why; }

class ReadCsvTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCsvTest, DetectsEncodingAndDelimiterAndSplitsRecords) {
    const ReadCase& c = GetParam();
    const CsvTable table = readCsv(c.bytes);
    EXPECT_EQ(csvEncodingName(table.encoding), csvEncodingName(c.encoding));
    EXPECT_EQ(table.delimiter, c.delimiter);
    EXPECT_EQ(table.records, c.records);
}

const QString kZoe = QString::fromUtf8("Zo\xC3\xAB \xE2\x82\xAC");  // "Zoë €"

INSTANTIATE_TEST_SUITE_P(
    Lists, ReadCsvTest,
    ::testing::Values(ReadCase{"comma, CR LF, no BOM",
                               "Name,Email\r\nAnn,a@b.cd\r\n",
                               CsvEncoding::Utf8,
                               ',',
                               {{"Name", "Email"}, {"Ann", "a@b.cd"}}},
                      ReadCase{"semicolon as European spreadsheets write it",
                               "Name;Email\nAnn;a@b.cd\n",
                               CsvEncoding::Utf8,
                               ';',
                               {{"Name", "Email"}, {"Ann", "a@b.cd"}}},
                      ReadCase{"tab, blanks kept as data",
                               "Name\tEmail\n Ann \t a@b.cd\n",
                               CsvEncoding::Utf8,
                               '\t',
                               {{"Name", "Email"}, {" Ann ", " a@b.cd"}}},
                      ReadCase{"quoted delimiter, doubled quote and line break inside a field",
                               "Name,Email\n\"Berg, \"\"Ann\"\"\njr\",a@b.cd\n",
                               CsvEncoding::Utf8,
                               ',',
                               {{"Name", "Email"}, {"Berg, \"Ann\"\njr", "a@b.cd"}}},
                      ReadCase{"a delimiter inside the quoted header does not count",
                               "\"a;b\",c,d;e\n",
                               CsvEncoding::Utf8,
                               ',',
                               {{"a;b", "c", "d;e"}}},
                      ReadCase{"last line without line break, empty lines skipped",
                               "Name,Email\n\n\nAnn,a@b.cd",
                               CsvEncoding::Utf8,
                               ',',
                               {{"Name", "Email"}, {"Ann", "a@b.cd"}}},
                      ReadCase{"empty fields keep their places",
                               "a,,c\n,,\n",
                               CsvEncoding::Utf8,
                               ',',
                               {{"a", "", "c"}, {"", "", ""}}},
                      ReadCase{"UTF-8 with BOM",
                               "\xEF\xBB\xBFName\nZo\xC3\xAB \xE2\x82\xAC\n",
                               CsvEncoding::Utf8,
                               ',',
                               {{"Name"}, {kZoe}}},
                      ReadCase{"Windows-1252 bytes are not UTF-8",
                               "Name\nZo\xEB \x80\n",
                               CsvEncoding::Windows1252,
                               ',',
                               {{"Name"}, {kZoe}}},
                      ReadCase{"UTF-16 little-endian with BOM",
                               utf16("Name;Email\r\n" + kZoe + ";a@b.cd\r\n", true),
                               CsvEncoding::Utf16LE,
                               ';',
                               {{"Name", "Email"}, {kZoe, "a@b.cd"}}},
                      ReadCase{"UTF-16 big-endian with BOM",
                               utf16("Name\t" + kZoe + "\n", false),
                               CsvEncoding::Utf16BE,
                               '\t',
                               {{"Name", kZoe}}},
                      ReadCase{"no delimiter at all reads as comma",
                               "Name\nAnn\n",
                               CsvEncoding::Utf8,
                               ',',
                               {{"Name"}, {"Ann"}}}));

TEST(ReadCsv, ChosenEncodingAndDelimiterWinOverDetection) {
    // Valid UTF-8 that the operator knows to be Windows-1252 ("Ã«" typed in a 1252 editor).
    const CsvTable table = readCsv("a;b\n\xC3\xAB;x\n", CsvEncoding::Windows1252, ',');
    EXPECT_EQ(table.records, (Records{{"a;b"}, {QString::fromUtf8("\xC3\x83\xC2\xAB;x")}}));
}

struct WriteCase {
    const char* why;
    QStringList fields;
    std::string written;
};

TEST(WriteCsv, QuotesOnlyWhatNeedsItAndDefusesFormulas) {
    const WriteCase cases[] = {
        {"plain fields", {"Ann", "a@b.cd"}, "Ann,a@b.cd\r\n"},
        {"comma, quote and line breaks are quoted",
         {"Berg, \"Ann\"", "x\ny", "x\rz"},
         "\"Berg, \"\"Ann\"\"\",\"x\ny\",\"x\rz\"\r\n"},
        {"empty fields stay empty", {"", "x", ""}, ",x,\r\n"},
        {"formula-like texts",
         {"=1+2", "+49 30", "-x", "@SUM(A1)"},
         "'=1+2,'+49 30,'-x,'@SUM(A1)\r\n"},
        {"a quoted formula keeps its apostrophe inside the quotes",
         {"=HYPERLINK(\"x\",\"y\")"},
         "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\"\r\n"},
        {"formula signs later in the text are harmless", {"a=b", "a-b@c.de"}, "a=b,a-b@c.de\r\n"},
        {"non-ASCII text is UTF-8", {kZoe}, "Zo\xC3\xAB \xE2\x82\xAC\r\n"},
    };
    for (const WriteCase& c : cases) {
        std::string out;
        appendCsvRecord(out, c.fields);
        EXPECT_EQ(out, c.written) << c.why;
    }
}

TEST(WriteCsv, WhatIsWrittenReadsBackAsTheSameFields) {
    const QStringList fields = {"Berg, \"Ann\"", "two\r\nlines", " blank ", kZoe, ""};
    std::string out(kUtf8ByteOrderMark);
    appendCsvRecord(out, fields);
    appendCsvRecord(out, fields);
    const CsvTable table = readCsv(QByteArray::fromStdString(out));
    EXPECT_EQ(table.records, (Records{fields, fields}));
}

}  // namespace
