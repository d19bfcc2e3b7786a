#include "common/CsvText.h"

#include <algorithm>
#include <array>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five codes it leaves unassigned
// keep their Latin-1 meaning, as browsers decode them.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";
constexpr std::size_t kPieceSize = 1u << 16;

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// What a UTF-8 lead byte starts: how many continuation bytes follow and the range the first
// of them must be in (which excludes overlong forms, surrogates and codes past U+10FFFF).
// False for a byte that cannot start a sequence of more than one byte.
bool utf8Lead(unsigned char byte, int& expected, unsigned& lowest, unsigned& highest) {
    lowest = 0x80;
    highest = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
        expected = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        expected = 2;
        if (byte == 0xE0) lowest = 0xA0;
        if (byte == 0xED) highest = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        expected = 3;
        if (byte == 0xF0) lowest = 0x90;
        if (byte == 0xF4) highest = 0x8F;
    } else {
        return false;
    }
    return true;
}

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

bool isFormulaSign(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// True for a field that appendCsvRecord writes with one apostrophe more: a formula sign
// after none or any number of apostrophes.
bool needsGuard(std::string_view field) {
    const std::size_t sign = field.find_first_not_of('\'');
    return sign != std::string_view::npos && isFormulaSign(field[sign]);
}

bool needsQuotes(std::string_view field) {
    return std::any_of(field.begin(), field.end(), [](char c) {
        return c == ',' || c == ';' || c == '\t' || c == '"' || c == '\r' || c == '\n';
    });
}

void appendField(std::string& out, std::string_view field) {
    const bool quoted = needsQuotes(field);
    if (quoted) out += '"';
    if (needsGuard(field)) out += '\'';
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

const char* csvEncodingName(CsvEncoding encoding) {
    switch (encoding) {
    case CsvEncoding::Utf8: return "UTF-8";
    case CsvEncoding::Utf16LE: return "UTF-16LE";
    case CsvEncoding::Utf16BE: return "UTF-16BE";
    case CsvEncoding::Windows1252: return "Windows-1252";
    }
    return "";
}

void CsvEncodingDetector::countUtf8(unsigned char byte) {
    if (expected_ > 0) {
        if (byte >= lowest_ && byte <= highest_) {
            lowest_ = 0x80;
            highest_ = 0xBF;
            if (--expected_ == 0) ++validMultiByte_;
            return;
        }
        ++invalid_;  // the sequence ends early; the byte starts whatever comes next
        expected_ = 0;
    }
    if (byte < 0x80) return;
    if (!utf8Lead(byte, expected_, lowest_, highest_)) ++invalid_;
}

void CsvEncodingDetector::feed(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (start_.size() < 3) start_ += c;
        if (byte == 0) ++(offset_ % 2 == 0 ? zeroEven_ : zeroOdd_);
        ++offset_;
        countUtf8(byte);
    }
}

CsvEncoding CsvEncodingDetector::encoding() const {
    const std::string_view start(start_);
    if (start.substr(0, 2) == kUtf16LEMark) return CsvEncoding::Utf16LE;
    if (start.substr(0, 2) == kUtf16BEMark) return CsvEncoding::Utf16BE;
    if (start == kUtf8ByteOrderMark) return CsvEncoding::Utf8;
    // Latin text in UTF-16 has a zero in nearly every second byte, text in any other of
    // these encodings (almost) never.
    const std::uint64_t pairs = offset_ / 2;
    if (pairs > 0 && zeroOdd_ * 2 > pairs && zeroEven_ * 8 < zeroOdd_) return CsvEncoding::Utf16LE;
    if (pairs > 0 && zeroEven_ * 2 > pairs && zeroOdd_ * 8 < zeroEven_) return CsvEncoding::Utf16BE;
    const std::uint64_t invalid = invalid_ + (expected_ > 0 ? 1 : 0);
    return invalid > validMultiByte_ ? CsvEncoding::Windows1252 : CsvEncoding::Utf8;
}

void CsvDecoder::decodeUtf8(std::string_view bytes, std::string& out) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (expected_ > 0) {
            if (byte >= lowest_ && byte <= highest_) {
                pending_ += bytes[i++];
                lowest_ = 0x80;
                highest_ = 0xBF;
                if (--expected_ == 0) {
                    out += pending_;
                    pending_.clear();
                }
                continue;
            }
            // The sequence ends early: it is replaced, and the byte read again as a start.
            out += kReplacementMark;
            pending_.clear();
            expected_ = 0;
            continue;
        }
        if (byte < 0x80) {
            // ASCII runs are most of a list: copied in one go.
            const std::size_t end =
                std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end(),
                             [](char c) { return (c & 0x80) != 0; }) -
                bytes.begin();
            out.append(bytes.substr(i, end - i));
            i = end;
            continue;
        }
        if (utf8Lead(byte, expected_, lowest_, highest_))
            pending_ = bytes[i];
        else
            out += kReplacementMark;
        ++i;
    }
}

void CsvDecoder::decodeUtf16(std::string_view bytes, std::string& out) {
    const bool little = encoding_ == CsvEncoding::Utf16LE;
    for (const char c : bytes) {
        pending_ += c;
        if (pending_.size() < 2) continue;
        const auto first = static_cast<unsigned char>(pending_[0]);
        const auto second = static_cast<unsigned char>(pending_[1]);
        pending_.clear();
        const auto unit = static_cast<char16_t>(little ? first | second << 8 : first << 8 | second);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (highSurrogate_ != 0) {
            const char16_t lead = highSurrogate_;
            highSurrogate_ = 0;
            if (low) {
                appendUtf8(out, 0x10000 + ((char32_t(lead) - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            out += kReplacementMark;
        }
        if (high)
            highSurrogate_ = unit;
        else if (low)
            out += kReplacementMark;
        else
            appendUtf8(out, unit);
    }
}

void CsvDecoder::decodeWindows1252(std::string_view bytes, std::string& out) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        appendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte);
    }
}

void CsvDecoder::decode(std::string_view bytes, std::string& out) {
    const std::size_t before = out.size();
    switch (encoding_) {
    case CsvEncoding::Utf8: decodeUtf8(bytes, out); break;
    case CsvEncoding::Utf16LE:
    case CsvEncoding::Utf16BE: decodeUtf16(bytes, out); break;
    case CsvEncoding::Windows1252: decodeWindows1252(bytes, out); break;
    }
    // A byte-order mark (U+FEFF first) tells the encoding; it is not text.
    if (!started_ && out.size() > before) {
        started_ = true;
        if (std::string_view(out).substr(before, 3) == kUtf8ByteOrderMark) out.erase(before, 3);
    }
}

void CsvDecoder::finish(std::string& out) {
    if (!pending_.empty() || highSurrogate_ != 0) out += kReplacementMark;
    pending_.clear();
    expected_ = 0;
    highSurrogate_ = 0;
}

char detectCsvDelimiter(std::string_view utf8) {
    constexpr std::array<char, 3> candidates = {',', ';', '\t'};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const char c : utf8) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && isLineBreak(c))
            break;
        else if (!quoted)
            for (std::size_t i = 0; i < candidates.size(); ++i) counts[i] += c == candidates[i];
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < candidates.size(); ++i)
        if (counts[i] > counts[best]) best = i;
    return candidates[best];
}

CsvReader::CsvReader(Source source, CsvEncoding encoding, char delimiter,
                     std::size_t maxRecordBytes)
    : source_(std::move(source)),
      decoder_(encoding),
      delimiter_(delimiter),
      maxRecordBytes_(maxRecordBytes),
      raw_(kPieceSize, '\0') {}

bool CsvReader::refill() {
    if (sourceEnded_) return false;
    // Only the current record is kept: memory stays at one record and one piece.
    text_.erase(0, recordStart_);
    pos_ -= recordStart_;
    recordStart_ = 0;
    const std::size_t read = source_(raw_.data(), raw_.size());
    bytesRead_ += read;
    if (read == 0) {
        sourceEnded_ = true;
        decoder_.finish(text_);
    } else {
        decoder_.decode(std::string_view(raw_.data(), read), text_);
    }
    return true;
}

bool CsvReader::available() {
    while (pos_ >= text_.size())
        if (!refill()) return false;
    return true;
}

void CsvReader::skipLineBreak() {
    const char c = text_[pos_++];
    if (c == '\r' && available() && text_[pos_] == '\n') ++pos_;
    ++line_;
}

void CsvReader::checkLength() {
    if (pos_ - recordStart_ > maxRecordBytes_) tooLong_ = true;
}

// The quoted field after its opening quote, up to and including the closing quote.
bool CsvReader::scanQuoted(std::string& field, CsvProblem& problem) {
    for (;;) {
        if (!available()) {
            problem = CsvProblem::UnclosedQuote;
            return false;
        }
        const char c = text_[pos_++];
        if (c == '"') {
            if (!available()) return true;
            const char after = text_[pos_];
            if (after == '"') {
                field += '"';
                ++pos_;
                continue;
            }
            if (after == delimiter_ || isLineBreak(after)) return true;
            problem = CsvProblem::TextAfterQuote;
            return false;
        }
        // CR LF inside a field is one line break: the LF counts it.
        if (c == '\n' || (c == '\r' && !(available() && text_[pos_] == '\n'))) ++line_;
        field += c;
        checkLength();
        if (tooLong_) {
            problem = CsvProblem::TooLong;
            return false;
        }
    }
}

CsvReader::Scan CsvReader::scanRecord(CsvRecord& record) {
    while (available() && isLineBreak(text_[pos_])) skipLineBreak();
    if (!available()) return Scan::End;
    recordStart_ = pos_;
    record.line = line_;
    tooLong_ = false;
    std::size_t count = 0;
    for (;;) {
        if (record.fields.size() <= count) record.fields.emplace_back();
        std::string& field = record.fields[count++];
        field.clear();
        if (available() && text_[pos_] == '"') {
            ++pos_;
            if (!scanQuoted(field, record.problem)) return Scan::Problem;
        } else {
            while (available() && text_[pos_] != delimiter_ && !isLineBreak(text_[pos_])) {
                field += text_[pos_++];
                checkLength();
                if (tooLong_) {
                    record.problem = CsvProblem::TooLong;
                    return Scan::Problem;
                }
            }
        }
        if (!available()) break;
        if (text_[pos_] == delimiter_) {
            ++pos_;
            continue;
        }
        skipLineBreak();
        break;
    }
    record.fields.resize(count);
    return Scan::Record;
}

// Goes on at the line after the one the record started on, dropping what it skips.
void CsvReader::resumeAfterFirstLine(std::uint64_t startLine) {
    pos_ = recordStart_;
    line_ = startLine;
    while (available() && !isLineBreak(text_[pos_])) {
        ++pos_;
        recordStart_ = pos_;
    }
    if (available()) skipLineBreak();
    recordStart_ = pos_;
}

bool CsvReader::next(CsvRecord& record) {
    record.problem = CsvProblem::None;
    switch (scanRecord(record)) {
    case Scan::End: record.fields.clear(); return false;
    case Scan::Record: return true;
    case Scan::Problem:
        record.fields.clear();
        resumeAfterFirstLine(record.line);
        return true;
    }
    return false;
}

std::vector<CsvRecord> readCsvText(std::string_view bytes, CsvEncoding encoding, char delimiter) {
    CsvReader reader(
        [&bytes](char* buffer, std::size_t capacity) {
            const std::size_t n = std::min(capacity, bytes.size());
            std::copy_n(bytes.data(), n, buffer);
            bytes.remove_prefix(n);
            return n;
        },
        encoding, delimiter);
    std::vector<CsvRecord> records;
    CsvRecord record;
    while (reader.next(record)) records.push_back(record);
    return records;
}

void appendCsvRecord(std::string& out, const std::vector<std::string_view>& fields) {
    // One empty field alone would be an empty line, which is no record.
    if (fields.size() == 1 && fields[0].empty()) {
        out += "\"\"\r\n";
        return;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        appendField(out, fields[i]);
    }
    out += "\r\n";
}

void appendCsvRecord(std::string& out, const std::vector<std::string>& fields) {
    appendCsvRecord(out, std::vector<std::string_view>(fields.begin(), fields.end()));
}

std::string_view unguardCsvField(std::string_view field) {
    if (!field.empty() && field[0] == '\'' && needsGuard(field)) field.remove_prefix(1);
    return field;
}
