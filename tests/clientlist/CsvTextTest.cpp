// Reading lists as spreadsheets write them (and as they arrive damaged), and writing lists
// that spreadsheets read right and that read back the same.
#include "common/CsvText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Found by GoogleTest through the record's namespace.
void PrintTo(const CsvRecord& r, std::ostream* os) {
    *os << "line " << r.line << " problem " << int(r.problem) << " [";
    for (const std::string& f : r.fields) *os << '"' << f << "\" ";
    *os << ']';
}

namespace {

using Fields = std::vector<std::string>;

// A record as the tests write it: its first line and its fields, or its problem.
struct Expected {
    std::uint64_t line;
    Fields fields;
    CsvProblem problem = CsvProblem::None;
};

bool operator==(const CsvRecord& a, const Expected& b) {
    return a.line == b.line && a.fields == b.fields && a.problem == b.problem;
}

void PrintTo(const Expected& r, std::ostream* os) {
    *os << "line " << r.line << " problem " << int(r.problem) << " [";
    for (const std::string& f : r.fields) *os << '"' << f << "\" ";
    *os << ']';
}

CsvEncoding detect(std::string_view bytes) {
    CsvEncodingDetector detector;
    detector.feed(bytes);
    return detector.encoding();
}

std::string decoded(std::string_view bytes, CsvEncoding encoding) {
    CsvDecoder decoder(encoding);
    std::string out;
    decoder.decode(bytes, out);
    decoder.finish(out);
    return out;
}

// The list as the import reads it: encoding by all bytes, delimiter by the first record.
std::vector<CsvRecord> readList(std::string_view bytes) {
    const CsvEncoding encoding = detect(bytes);
    return readCsvText(bytes, encoding, detectCsvDelimiter(decoded(bytes, encoding)));
}

std::string utf16(std::u16string_view text, bool littleEndian, bool mark = true) {
    std::string bytes = mark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (const char16_t c : text) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

const std::string kZoe = "Zo\xC3\xAB \xE2\x82\xAC";  // "Zoë €" in UTF-8

struct ReadCase {
    const char* why;
    std::string bytes;
    CsvEncoding encoding;
    std::vector<Expected> records;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.why; }

class ReadList : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadList, GivesEveryRecordOrItsProblemWithItsLine) {
    const ReadCase& c = GetParam();
    EXPECT_STREQ(csvEncodingName(detect(c.bytes)), csvEncodingName(c.encoding));
    const std::vector<CsvRecord> records = readList(c.bytes);
    ASSERT_EQ(records.size(), c.records.size());
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i], c.records[i]);
}

INSTANTIATE_TEST_SUITE_P(
    AsWritten, ReadList,
    ::testing::Values(
        ReadCase{"comma, CR LF, no BOM",
                 "Name,Email\r\nAnn,a@b.cd\r\n",
                 CsvEncoding::Utf8,
                 {{1, {"Name", "Email"}}, {2, {"Ann", "a@b.cd"}}}},
        ReadCase{"semicolon, blanks kept as data",
                 "Name;Email\n Ann ; a@b.cd\n",
                 CsvEncoding::Utf8,
                 {{1, {"Name", "Email"}}, {2, {" Ann ", " a@b.cd"}}}},
        ReadCase{"tab",
                 "Name\tEmail\nAnn\ta@b.cd\n",
                 CsvEncoding::Utf8,
                 {{1, {"Name", "Email"}}, {2, {"Ann", "a@b.cd"}}}},
        ReadCase{"quoted delimiter, doubled quote and line break inside a field count lines",
                 "Name,Email\n\"Berg, \"\"Ann\"\"\r\njr\",a@b.cd\nBo,b@c.de\n",
                 CsvEncoding::Utf8,
                 {{1, {"Name", "Email"}},
                  {2, {"Berg, \"Ann\"\r\njr", "a@b.cd"}},
                  {4, {"Bo", "b@c.de"}}}},
        ReadCase{"a delimiter inside the quoted header does not count",
                 "\"a;b\",c,d;e\n",
                 CsvEncoding::Utf8,
                 {{1, {"a;b", "c", "d;e"}}}},
        ReadCase{"empty lines are no records but are counted; last line without a break",
                 "Name,Email\n\n\r\nAnn,a@b.cd",
                 CsvEncoding::Utf8,
                 {{1, {"Name", "Email"}}, {4, {"Ann", "a@b.cd"}}}},
        ReadCase{"old Mac line ends (CR alone)",
                 "Name,Email\rAnn,a@b.cd\rBo,b@c.de",
                 CsvEncoding::Utf8,
                 {{1, {"Name", "Email"}}, {2, {"Ann", "a@b.cd"}}, {3, {"Bo", "b@c.de"}}}},
        ReadCase{"empty fields keep their places; a quote inside an unquoted field is data",
                 "a,,c\n,,\nO\"Neil,x\n",
                 CsvEncoding::Utf8,
                 {{1, {"a", "", "c"}}, {2, {"", "", ""}}, {3, {"O\"Neil", "x"}}}},
        ReadCase{"UTF-8 with BOM",
                 "\xEF\xBB\xBFName\nZo\xC3\xAB \xE2\x82\xAC\n",
                 CsvEncoding::Utf8,
                 {{1, {"Name"}}, {2, {kZoe}}}},
        ReadCase{"Windows-1252 bytes are not UTF-8",
                 "Name\nZo\xEB \x80\n",
                 CsvEncoding::Windows1252,
                 {{1, {"Name"}}, {2, {kZoe}}}},
        ReadCase{"UTF-16 little-endian with BOM",
                 utf16(u"Name;Email\r\nZo\u00EB \u20AC;a@b.cd\r\n", true),
                 CsvEncoding::Utf16LE,
                 {{1, {"Name", "Email"}}, {2, {kZoe, "a@b.cd"}}}},
        ReadCase{"UTF-16 big-endian with BOM, a character beyond the first plane",
                 utf16(u"Name\tZo\u00EB \u20AC\U0001F600\n", false),
                 CsvEncoding::Utf16BE,
                 {{1, {"Name", kZoe + "\xF0\x9F\x98\x80"}}}},
        ReadCase{"UTF-16 without BOM told by its zero bytes",
                 utf16(u"Name,Email\nAnn,a@b.cd\n", true, false),
                 CsvEncoding::Utf16LE,
                 {{1, {"Name", "Email"}}, {2, {"Ann", "a@b.cd"}}}},
        ReadCase{"no delimiter at all reads as comma",
                 "Name\nAnn\n",
                 CsvEncoding::Utf8,
                 {{1, {"Name"}}, {2, {"Ann"}}}}));

INSTANTIATE_TEST_SUITE_P(
    Hostile, ReadList,
    ::testing::Values(ReadCase{"a stray quote at the start of a row costs that row only",
                               "Name,Email\nAnn,a@b.cd\n\"Bo,b@c.de\nCy,c@d.ef\nDi,d@e.fg\n",
                               CsvEncoding::Utf8,
                               {{1, {"Name", "Email"}},
                                {2, {"Ann", "a@b.cd"}},
                                {3, {}, CsvProblem::UnclosedQuote},
                                {4, {"Cy", "c@d.ef"}},
                                {5, {"Di", "d@e.fg"}}}},
                      ReadCase{"a stray quote that a later quote seems to close",
                               "Name,Email\n\"Bo,b@c.de\nCy,c@d.ef\n\"Di\",d@e.fg\n",
                               CsvEncoding::Utf8,
                               {{1, {"Name", "Email"}},
                                {2, {}, CsvProblem::TextAfterQuote},
                                {3, {"Cy", "c@d.ef"}},
                                {4, {"Di", "d@e.fg"}}}},
                      ReadCase{"an unclosed quote at the end",
                               "Name,Email\nAnn,\"a@b.cd",
                               CsvEncoding::Utf8,
                               {{1, {"Name", "Email"}}, {2, {}, CsvProblem::UnclosedQuote}}},
                      ReadCase{"text after a closing quote",
                               "Name,Email\n\"Ann\" Berg,a@b.cd\nBo,b@c.de\n",
                               CsvEncoding::Utf8,
                               {{1, {"Name", "Email"}},
                                {2, {}, CsvProblem::TextAfterQuote},
                                {3, {"Bo", "b@c.de"}}}},
                      ReadCase{"a bad byte in UTF-8 among accented names: UTF-8, the byte marked",
                               "Name\nCaf\xC3\xA9\nZo\xC3\xAB\nBad\xE9 byte\nM\xC3\xBCller\n",
                               CsvEncoding::Utf8,
                               {{1, {"Name"}},
                                {2, {"Caf\xC3\xA9"}},
                                {3, {"Zo\xC3\xAB"}},
                                {4, {"Bad\xEF\xBF\xBD byte"}},
                                {5,
                                 {"M\xC3\xBC"
                                  "ller"}}}},
                      ReadCase{"UTF-16 of odd length: the half character left over is marked",
                               utf16(u"Name\nAnn\n", true) + "A",
                               CsvEncoding::Utf16LE,
                               {{1, {"Name"}}, {2, {"Ann"}}, {3, {"\xEF\xBF\xBD"}}}},
                      ReadCase{"NUL is data, kept for the checks to refuse",
                               std::string("Name,Email\nA\0n,a@b.cd\n", 22),
                               CsvEncoding::Utf8,
                               {{1, {"Name", "Email"}}, {2, {std::string("A\0n", 3), "a@b.cd"}}}},
                      ReadCase{"more fields than the header are read as they are",
                               "Name,Email\nBerg, Ann,a@b.cd\n",
                               CsvEncoding::Utf8,
                               {{1, {"Name", "Email"}}, {2, {"Berg", " Ann", "a@b.cd"}}}}));

TEST(ReadList, ARecordPastTheLimitIsRefusedAndReadingGoesOnAtTheNextLine) {
    const std::string list = "Name,Email\n\"" + std::string(100, 'x') + "\nstill,quoted\",x\n" +
                             std::string(100, 'y') + ",y\nAnn,a@b.cd\n";
    std::string_view rest = list;
    CsvReader reader(
        [&](char* buffer, std::size_t capacity) {
            // One byte at a time: every sequence and line break is split between pieces.
            if (rest.empty() || capacity == 0) return std::size_t{0};
            *buffer = rest.front();
            rest.remove_prefix(1);
            return std::size_t{1};
        },
        CsvEncoding::Utf8, ',', 64);
    std::vector<CsvRecord> records;
    for (CsvRecord record; reader.next(record);) records.push_back(record);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[1], (Expected{2, {}, CsvProblem::TooLong}));
    // The quoted field's second line is read as a row of its own: the list's format allows
    // a record to start there, and whether it is one is for the checks to judge.
    EXPECT_EQ(records[2], (Expected{3, {"still", "quoted\"", "x"}}));
    EXPECT_EQ(records[3], (Expected{4, {}, CsvProblem::TooLong}));
    EXPECT_EQ(records[4], (Expected{5, {"Ann", "a@b.cd"}}));
}

struct EncodingCase {
    const char* why;
    std::string bytes;
    CsvEncoding encoding;
};

TEST(DetectEncoding, TheMajorityOfTheBytesDecides) {
    const EncodingCase cases[] = {
        {"plain ASCII", "Name\nAnn\n", CsvEncoding::Utf8},
        {"UTF-8 throughout", "Caf\xC3\xA9\n", CsvEncoding::Utf8},
        {"three accented names and one bad byte", "Caf\xC3\xA9 Zo\xC3\xAB M\xC3\xBCller B\xE9",
         CsvEncoding::Utf8},
        {"Windows-1252 accents", "Caf\xE9 Zo\xEB M\xFCller", CsvEncoding::Windows1252},
        {"one bad byte and no UTF-8 sequence", "Ann B\xE9rg\n", CsvEncoding::Windows1252},
        {"a sequence cut at the end counts against UTF-8", "Ann \xC3", CsvEncoding::Windows1252},
        {"the UTF-8 byte-order mark decides alone",
         "\xEF\xBB\xBF"
         "B\xE9rg",
         CsvEncoding::Utf8},
        {"UTF-16 marks",
         "\xFF\xFE"
         "A\0",
         CsvEncoding::Utf16LE},
        {"UTF-16 big-endian mark", "\xFE\xFF\0A", CsvEncoding::Utf16BE},
        {"overlong and surrogate forms are not UTF-8", "\xC0\xAF \xED\xA0\x80 \xC3\xA9",
         CsvEncoding::Windows1252},
    };
    for (const EncodingCase& c : cases)
        EXPECT_STREQ(csvEncodingName(detect(c.bytes)), csvEncodingName(c.encoding)) << c.why;
}

TEST(DecodeList, PiecesOfAnySizeGiveTheSameText) {
    const std::string lists[] = {"Caf\xC3\xA9 \xF0\x9F\x98\x80 bad\xE9\xC3 end\xC3",
                                 utf16(u"Zo\u00EB \U0001F600 \xD800x", true) + "Q"};
    const CsvEncoding encodings[] = {CsvEncoding::Utf8, CsvEncoding::Utf16LE};
    EXPECT_EQ(decoded(lists[0], encodings[0]),
              "Caf\xC3\xA9 \xF0\x9F\x98\x80 bad\xEF\xBF\xBD\xEF\xBF\xBD end\xEF\xBF\xBD");
    for (int i = 0; i < 2; ++i) {
        const std::string whole = decoded(lists[i], encodings[i]);
        for (std::size_t size = 1; size <= 4; ++size) {
            CsvDecoder decoder(encodings[i]);
            std::string out;
            for (std::size_t at = 0; at < lists[i].size(); at += size)
                decoder.decode(std::string_view(lists[i]).substr(at, size), out);
            decoder.finish(out);
            EXPECT_EQ(out, whole) << "list " << i << " in pieces of " << size;
        }
    }
}

struct WriteCase {
    const char* why;
    Fields fields;
    std::string written;
};

TEST(WriteList, QuotesWhatAnySpreadsheetSplitsOnAndGuardsFormulas) {
    const WriteCase cases[] = {
        {"plain fields", {"Ann", "a@b.cd"}, "Ann,a@b.cd\r\n"},
        {"comma, quote and line breaks are quoted",
         {"Berg, \"Ann\"", "x\ny", "x\rz"},
         "\"Berg, \"\"Ann\"\"\",\"x\ny\",\"x\rz\"\r\n"},
        {"semicolon and tab are quoted too", {"x;=1+1", "a\tb"}, "\"x;=1+1\",\"a\tb\"\r\n"},
        {"empty fields stay empty", {"", "x", ""}, ",x,\r\n"},
        {"a single empty field is written as one", {""}, "\"\"\r\n"},
        {"formula-like texts",
         {"=1+2", "+49 30", "-x@example.com", "@SUM(A1)"},
         "'=1+2,'+49 30,'-x@example.com,'@SUM(A1)\r\n"},
        {"a leading tab or CR is guarded and quoted", {"\t=1", "\r=1"}, "\"'\t=1\",\"'\r=1\"\r\n"},
        {"a quoted formula keeps its apostrophe inside the quotes",
         {"=HYPERLINK(\"x\",\"y\")"},
         "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\"\r\n"},
        {"apostrophes before a sign get one more, so that import can take exactly one away",
         {"'=x", "''-1", "'Tis"},
         "''=x,'''-1,'Tis\r\n"},
        {"formula signs later in the text are harmless", {"a=b", "a-b@c.de"}, "a=b,a-b@c.de\r\n"},
        {"non-ASCII text is UTF-8", {kZoe}, kZoe + "\r\n"},
    };
    for (const WriteCase& c : cases) {
        std::string out;
        appendCsvRecord(out, c.fields);
        EXPECT_EQ(out, c.written) << c.why;
    }
}

TEST(WriteList, WhatIsWrittenReadsBackAsTheSameFields) {
    const std::vector<Fields> rows = {
        {"Berg, \"Ann\"", "two\r\nlines", " blank ", kZoe, ""},
        {"=1+1", "-x@example.com", "+49", "@home", "\tx", "\rx"},
        {"'=1+1", "''@x", "'plain", "'", "'-"},
        {""},
        {"a;b", "c\td", "\"\"", "O\"Neil"},
    };
    std::string out(kUtf8ByteOrderMark);
    for (const Fields& row : rows) appendCsvRecord(out, row);
    const std::vector<CsvRecord> records = readList(out);
    ASSERT_EQ(records.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Fields back;
        for (const std::string& field : records[i].fields)
            back.emplace_back(unguardCsvField(field));
        EXPECT_EQ(back, rows[i]) << "row " << i;
    }
}

TEST(WriteList, ImportTakesAwayOnlyTheGuardExportAdds) {
    const std::pair<std::string, std::string> cases[] = {
        {"'=1+1", "=1+1"}, {"'-x@example.com", "-x@example.com"},
        {"''=x", "'=x"},   {"'Tis", "'Tis"},
        {"'", "'"},        {"=1", "=1"},
        {"'\tx", "\tx"},   {"", ""},
    };
    for (const auto& [field, meant] : cases) EXPECT_EQ(unguardCsvField(field), meant) << field;
}

}  // namespace
