#include "common/CsvText.h"

#include <QStringDecoder>

#include <csv.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five codes it leaves unassigned
// keep their Latin-1 meaning, as browsers decode them.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool startsWith(const QByteArray& bytes, std::string_view prefix) {
    return bytes.startsWith(QByteArrayView(prefix.data(), static_cast<qsizetype>(prefix.size())));
}

constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";

QString decodeWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ =
            QChar(byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t{byte});
    }
    return text;
}

QString decodeUtf(const QByteArray& bytes, QStringConverter::Encoding encoding) {
    // Stateful decoding strips a leading byte-order mark and turns bad sequences into U+FFFD.
    QStringDecoder decoder(encoding);
    return decoder.decode(bytes);
}

// Receives libcsv's fields and record ends.
struct CsvCollector {
    std::vector<QStringList> records;
    QStringList current;

    static void onField(void* field, std::size_t length, void* self) {
        static_cast<CsvCollector*>(self)->current.append(
            QString::fromUtf8(static_cast<const char*>(field), static_cast<qsizetype>(length)));
    }
    static void onRecordEnd(int, void* self) {
        auto* collector = static_cast<CsvCollector*>(self);
        const qsizetype fields = collector->current.size();
        collector->records.push_back(std::move(collector->current));
        // Records of a list mostly have the same number of fields.
        collector->current = QStringList();
        collector->current.reserve(fields);
    }
};

// Blanks are data here: libcsv would otherwise drop them around unquoted fields.
int noBlanks(unsigned char) { return 0; }

struct ParserDeleter {
    void operator()(csv_parser* parser) const {
        csv_free(parser);
        delete parser;
    }
};

std::unique_ptr<csv_parser, ParserDeleter> makeParser(char delimiter) {
    std::unique_ptr<csv_parser, ParserDeleter> parser(new csv_parser);
    if (csv_init(parser.get(), 0) != 0) {
        delete parser.release();
        throw std::bad_alloc();
    }
    csv_set_delim(parser.get(), static_cast<unsigned char>(delimiter));
    csv_set_space_func(parser.get(), &noBlanks);
    return parser;
}

bool looksLikeFormula(std::string_view field) {
    return !field.empty() &&
           (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@');
}

// One pass over the bytes: find_first_of would search the four characters for every byte.
bool needsQuotes(std::string_view field) {
    return std::any_of(field.begin(), field.end(),
                       [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

void appendField(std::string& out, std::string_view field) {
    const bool quoted = needsQuotes(field);
    if (quoted) out += '"';
    if (looksLikeFormula(field)) out += '\'';
    if (!quoted) {
        out += field;
        return;
    }
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

QString csvEncodingName(CsvEncoding encoding) {
    switch (encoding) {
    case CsvEncoding::Utf8: return QStringLiteral("UTF-8");
    case CsvEncoding::Utf16LE: return QStringLiteral("UTF-16LE");
    case CsvEncoding::Utf16BE: return QStringLiteral("UTF-16BE");
    case CsvEncoding::Windows1252: return QStringLiteral("Windows-1252");
    }
    return {};
}

CsvEncoding detectCsvEncoding(const QByteArray& bytes) {
    if (startsWith(bytes, kUtf16LEMark)) return CsvEncoding::Utf16LE;
    if (startsWith(bytes, kUtf16BEMark)) return CsvEncoding::Utf16BE;
    if (startsWith(bytes, kUtf8ByteOrderMark) || bytes.isValidUtf8()) return CsvEncoding::Utf8;
    return CsvEncoding::Windows1252;
}

QString decodeCsvBytes(const QByteArray& bytes, CsvEncoding encoding) {
    switch (encoding) {
    case CsvEncoding::Utf8: return decodeUtf(bytes, QStringConverter::Utf8);
    case CsvEncoding::Utf16LE: return decodeUtf(bytes, QStringConverter::Utf16LE);
    case CsvEncoding::Utf16BE: return decodeUtf(bytes, QStringConverter::Utf16BE);
    case CsvEncoding::Windows1252: return decodeWindows1252(bytes);
    }
    return {};
}

namespace {

char16_t codeOf(QChar c) { return c.unicode(); }
char16_t codeOf(char c) { return static_cast<unsigned char>(c); }

// The delimiter the first record of `text` (a QString or UTF-8 bytes) uses most: every
// character looked for is ASCII, which UTF-8 never uses inside a longer sequence.
template <typename Text>
char delimiterOf(const Text& text) {
    constexpr std::array<char, 3> candidates = {',', ';', '\t'};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const auto c : text) {
        const char16_t code = codeOf(c);
        if (code == u'"')
            quoted = !quoted;
        else if (!quoted && (code == u'\n' || code == u'\r'))
            break;
        else if (!quoted)
            for (std::size_t i = 0; i < candidates.size(); ++i)
                counts[i] += code == static_cast<char16_t>(candidates[i]);
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < candidates.size(); ++i)
        if (counts[i] > counts[best]) best = i;
    return candidates[best];
}

std::vector<QStringList> parseCsvUtf8(QByteArrayView utf8, char delimiter) {
    auto parser = makeParser(delimiter);
    CsvCollector collector;
    if (csv_parse(parser.get(), utf8.data(), static_cast<std::size_t>(utf8.size()),
                  &CsvCollector::onField, &CsvCollector::onRecordEnd,
                  &collector) != static_cast<std::size_t>(utf8.size()))
        throw std::runtime_error(csv_strerror(csv_error(parser.get())));
    csv_fini(parser.get(), &CsvCollector::onField, &CsvCollector::onRecordEnd, &collector);
    return std::move(collector.records);
}

}  // namespace

char detectCsvDelimiter(const QString& text) { return delimiterOf(text); }

std::vector<QStringList> parseCsv(const QString& text, char delimiter) {
    return parseCsvUtf8(text.toUtf8(), delimiter);
}

CsvTable readCsv(const QByteArray& bytes, std::optional<CsvEncoding> encoding,
                 std::optional<char> delimiter) {
    CsvTable table;
    table.encoding = encoding ? *encoding : detectCsvEncoding(bytes);
    if (table.encoding == CsvEncoding::Utf8 && bytes.isValidUtf8()) {
        // Valid UTF-8 is parsed as it is: decoding it would only give the same bytes back.
        QByteArrayView utf8(bytes);
        if (startsWith(bytes, kUtf8ByteOrderMark)) utf8 = utf8.sliced(kUtf8ByteOrderMark.size());
        table.delimiter = delimiter ? *delimiter : delimiterOf(utf8);
        table.records = parseCsvUtf8(utf8, table.delimiter);
        return table;
    }
    const QString text = decodeCsvBytes(bytes, table.encoding);
    table.delimiter = delimiter ? *delimiter : detectCsvDelimiter(text);
    table.records = parseCsv(text, table.delimiter);
    return table;
}

void appendCsvRecord(std::string& out, const std::vector<std::string_view>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        appendField(out, fields[i]);
    }
    out += "\r\n";
}

void appendCsvRecord(std::string& out, const QStringList& fields) {
    std::vector<std::string> utf8;
    utf8.reserve(static_cast<std::size_t>(fields.size()));
    for (const QString& field : fields) utf8.push_back(field.toStdString());
    appendCsvRecord(out, std::vector<std::string_view>(utf8.begin(), utf8.end()));
}
