/*
 * Turns table rows into JSON text, one object per line, by appending to a string the caller owns.
 * A JsonRowWriter prepares the escaped column names once, and append then alternates those
 * prefixes with the values. How a value is written depends first on the kind it holds and then on
 * the column type, since currency, dates and exact decimals share their storage kinds with plain
 * values. writeOut sends finished text to stdout.
 */
#include "JsonRowWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/jet/ColumnType.h"

namespace tessaly_db {

namespace {

void appendNumber(std::string& out, double value) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    // Shortest text that reads back as the same double.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating NUL, so the end pointer sets the length. The shortest form of
    // a double takes at most 24 characters and fits the buffer.
    out.append(buffer, result.ptr);
}

void appendInteger(std::string& out, std::int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

std::string base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters per started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indexes. The bytes of "Man" become "TWFu".
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left over fills two characters and is padded with two equals signs: "M" becomes
    // "TQ==". Two bytes fill three characters: "Ma" becomes "TWE=".
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = bytes[i] << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

void appendJsonString(std::string& out, const std::string& utf8) {
    out += '"';
    // Copies runs of characters that need no escape in one go.
    const char* run = utf8.data();
    const char* const end = run + utf8.size();
    for (const char* p = run; p != end; ++p) {
        // Without the unsigned cast, bytes of multi-byte UTF-8 characters could be negative and be
        // taken for control characters; as it is, they pass through unchanged.
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Flushes the run before the special character, then restarts just after it. For a"b this
        // appends a, then the escaped quote, and b follows with the final run.
        out.append(run, p);
        run = p + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        }
        }
    }
    out.append(run, end);
    out += '"';
}

namespace {

void appendValue(std::string& out, jet::ColumnType type, const jet::Value& v) {
    if (v.isNull()) {
        out.append("null", 4);
    } else if (v.isBool()) {
        if (v.asBool())
            out.append("true", 4);
        else
            out.append("false", 5);
    } else if (v.isInt()) {
        // Currency is held as an integer, so it must be formatted as an amount; appendInteger
        // would print the raw stored number.
        if (type == jet::ColumnType::Currency)
            out += jet::formatCurrency(v.asInt());
        else
            appendInteger(out, v.asInt());
    } else if (v.isDouble()) {
        if (type == jet::ColumnType::DateTime) {
            const std::string text = jet::formatDateTime(v.asDouble());
            // An empty result means there is no text for this value, and null is written rather
            // than an empty string.
            if (text.empty())
                out.append("null", 4);
            else
                appendJsonString(out, text);
        } else {
            appendNumber(out, v.asDouble());
        }
    } else if (v.isText()) {
        // Numeric values are exact decimal text, which is a valid JSON number.
        if (type == jet::ColumnType::Numeric)
            out += v.asText();
        else
            appendJsonString(out, v.asText());
    } else {
        // What remains is binary data. The base64 alphabet has no character that needs escaping,
        // so it is quoted directly.
        out += '"';
        out += base64(v.asBytes());
        out += '"';
    }
}

}  // namespace

JsonRowWriter::JsonRowWriter(std::vector<JsonColumn> columns) : columns_(std::move(columns)) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // The opening brace or separating comma is part of the prefix: columns Id and Name give
        // {"Id": and ,"Name": so that append needs no case for the first column.
        std::string prefix(1, i == 0 ? '{' : ',');
        appendJsonString(prefix, columns_[i].name);
        prefix += ':';
        prefixes_.push_back(std::move(prefix));
    }
}

void JsonRowWriter::append(std::string& out, const std::vector<jet::Value>& values) const {
    // Stops at the shorter of the two lists, so surplus columns or values are left out of the row.
    const std::size_t count = std::min(columns_.size(), values.size());
    // The brace normally comes with the first prefix; without columns it is added here and the row
    // becomes {}.
    if (count == 0) out += '{';
    for (std::size_t i = 0; i < count; ++i) {
        out += prefixes_[i];
        appendValue(out, static_cast<jet::ColumnType>(columns_[i].typeCode), values[i]);
    }
    out.append("}\n", 2);
}

void appendJsonRow(std::string& out, const std::vector<JsonColumn>& columns,
                   const std::vector<jet::Value>& values) {
    // Builds the prefixes anew on each call; for many rows of one table, keep a single
    // JsonRowWriter.
    JsonRowWriter(columns).append(out, values);
}

void writeOut(const std::string& text) {
    // A short write becomes an exception, so that truncated output does not end as success.
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        throw std::runtime_error("cannot write the output");
}

}  // namespace tessaly_db
