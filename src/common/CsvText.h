#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Comma-separated text as spreadsheets write and read it (RFC 4180): fields separated by
// a delimiter, rows by line breaks, a field holding the delimiter, a quote or a line break
// enclosed in double quotes with its quotes doubled.
//
// Lists are read as a stream: whatever their size, the reader holds one record (at most
// kMaxCsvRecordBytes of it) and one piece of the file, never the whole file. Texts are UTF-8
// throughout; this unit uses no Qt, so that the fuzz target can build it alone.

// The encodings a list brought in from elsewhere comes in.
enum class CsvEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// The encoding's name as shown to the operator, e.g. "UTF-8", "Windows-1252".
const char* csvEncodingName(CsvEncoding encoding);

// U+FFFD, which stands in the text read for every byte sequence the encoding does not allow.
inline constexpr std::string_view kReplacementMark = "\xEF\xBF\xBD";

// Picks the encoding of a list from all its bytes, fed in pieces. A byte-order mark decides
// alone. Otherwise the majority decides: the text is UTF-8 unless it holds more sequences
// that are not UTF-8 than multi-byte sequences that are (one damaged byte in a list of
// accented names leaves it UTF-8; a Windows-1252 list, whose accented letters are never
// valid UTF-8, is Windows-1252). Text without a mark whose every other byte is zero is UTF-16.
class CsvEncodingDetector {
public:
    void feed(std::string_view bytes);
    CsvEncoding encoding() const;

private:
    void countUtf8(unsigned char byte);

    std::uint64_t offset_ = 0;
    std::string start_;  // the first bytes, for a byte-order mark
    std::uint64_t validMultiByte_ = 0;
    std::uint64_t invalid_ = 0;
    std::uint64_t zeroEven_ = 0;
    std::uint64_t zeroOdd_ = 0;
    int expected_ = 0;  // continuation bytes still due in the current UTF-8 sequence
    unsigned lowest_ = 0x80, highest_ = 0xBF;  // the range the next continuation byte must be in
};

// Turns bytes in `encoding` into UTF-8, piece by piece (a sequence may be split between
// pieces). A leading byte-order mark is dropped; whatever the encoding does not allow becomes
// kReplacementMark.
class CsvDecoder {
public:
    explicit CsvDecoder(CsvEncoding encoding) : encoding_(encoding) {}
    void decode(std::string_view bytes, std::string& out);
    // The end of the input: an unfinished sequence becomes a replacement mark.
    void finish(std::string& out);

private:
    void decodeUtf8(std::string_view bytes, std::string& out);
    void decodeUtf16(std::string_view bytes, std::string& out);
    void decodeWindows1252(std::string_view bytes, std::string& out);

    CsvEncoding encoding_;
    bool started_ = false;
    std::string pending_;  // bytes of a sequence that the next piece finishes
    int expected_ = 0;     // UTF-8: continuation bytes still due
    unsigned lowest_ = 0x80, highest_ = 0xBF;
    char16_t highSurrogate_ = 0;  // UTF-16: the first half of a pair
};

// The delimiter the first record of `utf8` uses most among comma, semicolon and tab (quoted
// parts do not count); comma when it holds none of them.
char detectCsvDelimiter(std::string_view utf8);

// Why a record could not be read. The reader goes on at the line after the record's first.
enum class CsvProblem {
    None,
    UnclosedQuote,   // a quoted field runs to the end of the list
    TextAfterQuote,  // a quoted field's closing quote is followed by more than a delimiter
    TooLong,         // the record is longer than the limit
};

// One record: the line it starts on (the first line is 1), its fields as UTF-8, and how it
// was read. A record with a problem has no fields.
struct CsvRecord {
    std::uint64_t line = 0;
    std::vector<std::string> fields;
    CsvProblem problem = CsvProblem::None;
};

// A record longer than this is refused: a client list's row is a few hundred bytes, and a
// spreadsheet cell holds at most 32,767 characters.
inline constexpr std::size_t kMaxCsvRecordBytes = 1u << 20;

// Reads records from a byte source. A quoted field may hold delimiters, quotes (doubled) and
// line breaks; blanks around fields are data; a quote inside an unquoted field is data; a
// line with no characters at all is no record. A record that cannot be read is returned with
// its problem, and reading goes on at the line after the one it started on, so one stray
// quote costs one row, not the rest of the list.
class CsvReader {
public:
    // Fills `buffer` with up to `capacity` bytes of the list; 0 at its end.
    using Source = std::function<std::size_t(char* buffer, std::size_t capacity)>;

    CsvReader(Source source, CsvEncoding encoding, char delimiter,
              std::size_t maxRecordBytes = kMaxCsvRecordBytes);

    // The next record; false at the end of the list.
    bool next(CsvRecord& record);

    // Bytes of the list read so far (for progress).
    std::uint64_t bytesRead() const { return bytesRead_; }

private:
    enum class Scan { Record, Problem, End };
    Scan scanRecord(CsvRecord& record);
    bool scanQuoted(std::string& field, CsvProblem& problem);
    // Makes text_[pos_] readable; false at the end of the list.
    bool available();
    bool refill();
    void skipLineBreak();
    void resumeAfterFirstLine(std::uint64_t startLine);
    void checkLength();

    Source source_;
    CsvDecoder decoder_;
    char delimiter_;
    std::size_t maxRecordBytes_;
    std::string raw_;   // one piece of the list as read
    std::string text_;  // the decoded text from the current record's start on
    std::size_t pos_ = 0;
    std::size_t recordStart_ = 0;
    std::uint64_t line_ = 1;
    std::uint64_t bytesRead_ = 0;
    bool sourceEnded_ = false;
    bool tooLong_ = false;
};

// Reads a whole text held in memory (tests, small lists).
std::vector<CsvRecord> readCsvText(std::string_view bytes, CsvEncoding encoding, char delimiter);

// The byte-order mark that files written for spreadsheets begin with, so that they read
// the file as UTF-8 rather than in their local code page.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Appends one record to `out`: the UTF-8 fields comma-separated, ended by CR LF. A field is
// quoted when it holds a quote, a line break or any of the delimiters spreadsheets split on
// (comma, semicolon, tab), so that it stays one cell whichever the reader assumes. A field
// that a spreadsheet would run as a formula (it begins with =, +, -, @, a tab or a CR) is
// written with a leading apostrophe, which spreadsheets read as "this is text"; so is a field
// that already begins with apostrophes before such a sign, so that unguardCsvField can give
// every field back exactly.
void appendCsvRecord(std::string& out, const std::vector<std::string_view>& fields);
void appendCsvRecord(std::string& out, const std::vector<std::string>& fields);

// A field as it was before appendCsvRecord guarded it: one leading apostrophe less when
// apostrophes are followed by a formula sign, else the field itself.
std::string_view unguardCsvField(std::string_view field);
