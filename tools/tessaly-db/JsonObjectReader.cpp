/*
 * Parses a single flat JSON object into key and value pairs by recursive descent over the text.
 * One position moves forward through the input: object drives the loop, string and value consume
 * what they recognise, and the first mismatch throws with the current offset. Between tokens
 * whitespace is skipped by peek, while string reads raw characters so that spaces inside quotes
 * survive. Repeated keys are kept as separate members.
 */
#include "JsonObjectReader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "platform/jet/Text.h"

namespace tessaly_db {

namespace {

class Parser {
public:
    // Keeps a reference, so the text must outlive the parser.
    explicit Parser(const std::string& text) : s_(text) {}

    std::vector<std::pair<std::string, jet::Value>> object() {
        std::vector<std::pair<std::string, jet::Value>> members;
        expect('{');
        if (peek() == '}') {
            ++i_;
        } else {
            for (;;) {
                std::string key = string();
                expect(':');
                members.emplace_back(std::move(key), value());
                if (peek() == ',') {
                    ++i_;
                    // A key must follow the comma, so a trailing comma as in {"a":1,} fails in
                    // string.
                    continue;
                }
                expect('}');
                break;
            }
        }
        // Only whitespace may follow the closing brace.
        if (peek() != '\0') fail("text after the object");
        return members;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        // The offset counts bytes from 0 and is where the parser stands, which is one past a
        // character it has already consumed.
        throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(i_));
    }
    // Skips whitespace and returns the next character without consuming it, or NUL at the end. The
    // cast matters because isspace is undefined for negative values, which bytes above 127 can be.
    char peek() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
        return i_ < s_.size() ? s_[i_] : '\0';
    }
    void expect(char c) {
        if (peek() != c) fail(std::string("expected '") + c + "'");
        ++i_;
    }
    // Moves forward only on a match, so value can try one word after another from the same
    // position. It does not skip whitespace itself; value has called peek before.
    bool literal(const char* word) {
        const std::string w(word);
        if (s_.compare(i_, w.size(), w) != 0) return false;
        i_ += w.size();
        return true;
    }
    unsigned hex4() {
        // Checked up front so that the loop can read four digits without testing for the end.
        if (i_ + 4 > s_.size()) fail("short \\u escape");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= unsigned(c - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return v;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            // The text ends right after a backslash; leaving the loop lets the expect below report
            // the missing quote.
            if (i_ >= s_.size()) break;
            c = s_[i_++];
            switch (c) {
            case '"':
            case '\\':
            case '/': out.push_back(c); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                std::uint32_t cp = hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF && s_.compare(i_, 2, "\\u") == 0) {
                    i_ += 2;
                    const unsigned low = hex4();
                    cp = (low >= 0xDC00 && low <= 0xDFFF)
                             ? 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00)
                             : 0xFFFD;
                }
                jet::appendUtf8(cp, out);
                break;
            }
            default: fail("bad escape");
            }
        }
        expect('"');
        return out;
    }
    jet::Value value() {
        const char c = peek();
        if (c == '"') return jet::Value(string());
        if (literal("null")) return jet::Value();
        if (literal("true")) return jet::Value(true);
        if (literal("false")) return jet::Value(false);
        if (c == '-' || (c >= '0' && c <= '9')) {
            const char* begin = s_.c_str() + i_;
            char* end = nullptr;
            const double d = std::strtod(begin, &end);
            const std::string token(begin, static_cast<std::size_t>(end - begin));
            i_ += token.size();
            // The limit lies just below 2^63, so strtoll cannot overflow; larger whole numbers
            // stay doubles. The token is parsed again because a double is exact only up to 2^53:
            // 9007199254740993 would lose its last digit. 5 becomes an integer, 5.0 and 5e0 become
            // doubles.
            if (token.find_first_of(".eE") == std::string::npos && std::fabs(d) < 9.2e18)
                return jet::Value(
                    static_cast<std::int64_t>(std::strtoll(token.c_str(), nullptr, 10)));
            return jet::Value(d);
        }
        // An opening brace or bracket ends up here, which is how nested objects and arrays are
        // refused.
        fail("expected a string, number, true, false or null");
    }

    const std::string& s_;
    std::size_t i_ = 0;
};

}  // namespace

std::vector<std::pair<std::string, jet::Value>> readJsonObject(const std::string& text) {
    return Parser(text).object();
}

}  // namespace tessaly_db
