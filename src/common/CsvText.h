#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Comma-separated text as spreadsheets write and read it (RFC 4180): fields separated by
// a delimiter, rows by line breaks, a field holding the delimiter, a quote or a line break
// enclosed in double quotes with its quotes doubled.

// The encodings a list brought in from elsewhere comes in.
enum class CsvEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// The encoding's name as shown to the operator, e.g. "UTF-8", "Windows-1252".
QString csvEncodingName(CsvEncoding encoding);

// UTF-16 when the bytes start with its byte-order mark, UTF-8 when they start with its
// mark or are valid UTF-8 throughout, Windows-1252 otherwise (every byte sequence is valid
// Windows-1252 text, and it is what Western spreadsheets write when they write no UTF).
CsvEncoding detectCsvEncoding(const QByteArray& bytes);

// The bytes as text in `encoding`, without a byte-order mark.
QString decodeCsvBytes(const QByteArray& bytes, CsvEncoding encoding);

// The delimiter the first record of `text` uses most among comma, semicolon and tab
// (quoted parts do not count); comma when it holds none of them.
char detectCsvDelimiter(const QString& text);

// Every record of `text`, fields in order. Quoted fields may hold line breaks; blanks around
// fields are kept (a blank is data); lines with no characters at all are no records.
std::vector<QStringList> parseCsv(const QString& text, char delimiter);

// A file's content read as records, with the encoding and delimiter used.
struct CsvTable {
    CsvEncoding encoding = CsvEncoding::Utf8;
    char delimiter = ',';
    std::vector<QStringList> records;
};

// Reads `bytes`, detecting whatever of encoding and delimiter is not given.
CsvTable readCsv(const QByteArray& bytes, std::optional<CsvEncoding> encoding = std::nullopt,
                 std::optional<char> delimiter = std::nullopt);

// The byte-order mark that files written for spreadsheets begin with, so that they read
// the file as UTF-8 rather than in their local code page.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Appends one record to `out`: the UTF-8 fields comma-separated, ended by CR LF, quoting
// only the fields that need it. A field that a spreadsheet would run as a formula (it
// begins with =, +, - or @) is written with a leading apostrophe, which spreadsheets read
// as "this is text": a file written here never runs anything when it is opened.
void appendCsvRecord(std::string& out, const std::vector<std::string_view>& fields);
// The same for fields in QString.
void appendCsvRecord(std::string& out, const QStringList& fields);
