/*
 * Converts between UTF-16LE text and UTF-8. The decoders feed code units to a Utf16ToUtf8 sink
 * that writes straight into a string enlarged to the worst case, then cut the string to its real
 * length once finish() has written out a waiting surrogate. The sink does no bounds check, so the
 * sizes its callers compute are what keep the writes inside the buffer. The encoder goes the other
 * way and replaces malformed input one byte at a time.
 */
#include "platform/jet/Text.h"

namespace jet {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// Writes UTF-8 for UTF-16 code units into a buffer sized in advance (at most 3 bytes per
// unit, which also covers 4 bytes per surrogate pair), pairing surrogates.
class Utf16ToUtf8 {
public:
    explicit Utf16ToUtf8(char* out) : begin_(out), out_(out) {}

    // Bytes written so far (a pending high surrogate becomes U+FFFD first).
    std::size_t finish() {
        flush();
        return static_cast<std::size_t>(out_ - begin_);
    }
    void unit(std::uint16_t u) {
        // The shortcut needs high_ to be empty: with a surrogate waiting, its U+FFFD has to be
        // written before this character.
        if (u < 0x80 && !high_) {
            *out_++ = static_cast<char>(u);
            return;
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            // Two high surrogates in a row: the first can no longer be paired and becomes U+FFFD,
            // the second now waits.
            flush();
            high_ = u;
            return;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) {
            if (high_) {
                // Each half carries 10 bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // U+1F600.
                put(0x10000 + ((std::uint32_t{high_} - 0xD800) << 10) + (u - 0xDC00));
                high_ = 0;
            } else {
                put(kReplacement);
            }
            return;
        }
        flush();
        put(u);
    }
    // The one-byte characters of data[from..size) up to the next 00 byte; returns where
    // that run ends. Plain ASCII, the usual content, is copied as it is.
    std::size_t units(const std::uint8_t* data, std::size_t from, std::size_t size) {
        std::size_t i = from;
        // With a surrogate waiting, the copy loop is skipped so that the first byte goes through
        // unit(), which flushes it. The second loop takes over at the first byte of 80 or more and
        // handles the rest of the run.
        if (!high_)
            for (; i < size && data[i] != 0 && data[i] < 0x80; ++i)
                *out_++ = static_cast<char>(data[i]);
        for (; i < size && data[i] != 0; ++i) unit(data[i]);
        return i;
    }
    void invalid() {
        flush();
        put(kReplacement);
    }

private:
    void flush() {
        if (high_) {
            high_ = 0;
            put(kReplacement);
        }
    }
    void put(std::uint32_t cp) {
        if (cp < 0x80) {
            *out_++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *out_++ = static_cast<char>(0xC0 | (cp >> 6));
            *out_++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out_++ = static_cast<char>(0xE0 | (cp >> 12));
            *out_++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out_++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *out_++ = static_cast<char>(0xF0 | (cp >> 18));
            *out_++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *out_++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out_++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    char* begin_;
    char* out_;
    // The high surrogate waiting for its partner; 0 means none, which cannot clash because high
    // surrogates start at 0xD800.
    std::uint16_t high_ = 0;
};

}  // namespace

void appendUtf8(std::uint32_t cp, std::string& out) {
    // Surrogates are code points that UTF-8 may not encode, so they are replaced like values above
    // the Unicode range.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void decodeUtf16le(const std::uint8_t* data, std::size_t size, std::string& out) {
    // Each unit (2 bytes) gives at most 3 bytes of UTF-8, a trailing odd byte 3.
    out.resize(size / 2 * 3 + 3);
    Utf16ToUtf8 sink(out.data());
    std::size_t i = 0;
    // Comparing i + 1 with size, rather than i with size - 1, keeps an empty input from wrapping
    // around.
    for (; i + 1 < size; i += 2)
        sink.unit(static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8)));
    if (i < size) sink.invalid();
    // finish() can still write 3 bytes for a waiting surrogate, so it has to run before the string
    // is cut.
    out.resize(sink.finish());
}

std::string decodeUtf16le(const std::uint8_t* data, std::size_t size) {
    std::string out;
    decodeUtf16le(data, size, out);
    return out;
}

void decodeJetText(const std::uint8_t* data, std::size_t size, std::string& out) {
    if (size < 2 || data[0] != 0xFF || data[1] != 0xFE) {
        decodeUtf16le(data, size, out);
        return;
    }
    // Each input byte gives at most 3 bytes of UTF-8.
    out.resize(size * 3);
    Utf16ToUtf8 sink(out.data());
    // After the marker: one byte per character; a 00 byte switches between that and
    // two-byte UTF-16LE units, in both directions.
    bool compressed = true;
    std::size_t i = 2;
    while (i < size) {
        // Tested only where a character or unit starts, so a 00 high byte is consumed with its
        // unit and toggles nothing. FF FE 41 00 42 04 00 43 reads as A, toggle, U+0442, toggle, C.
        if (data[i] == 0) {
            compressed = !compressed;
            ++i;
        } else if (compressed) {
            // data[i] is not 00 here, so units() consumes at least one byte and the loop moves on.
            i = sink.units(data, i, size);
        } else if (i + 1 < size) {
            sink.unit(static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8)));
            i += 2;
        } else {
            sink.invalid();
            ++i;
        }
    }
    out.resize(sink.finish());
}

std::string decodeJetText(const std::uint8_t* data, std::size_t size) {
    std::string out;
    decodeJetText(data, size, out);
    return out;
}

std::string encodeUtf16le(const std::string& utf8) {
    std::string out;
    // Enough for any input: no UTF-8 byte accounts for more than 2 bytes of output, and a 4-byte
    // sequence gives one 4-byte pair.
    out.reserve(utf8.size() * 2);
    auto put = [&out](std::uint32_t unit) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    };
    auto putCodePoint = [&put](std::uint32_t cp) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    };
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        int extra = 0;
        std::uint32_t cp = 0;
        // The smallest code point that needs a sequence of this length; anything below it is an
        // overlong form and is refused.
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            // A continuation byte without a lead, or F8 and above: neither can start a sequence.
            putCodePoint(kReplacement);
            ++i;
            continue;
        }
        // True when the last continuation byte still lies inside the string, so the loop below
        // cannot read past the end.
        bool ok = i + static_cast<std::size_t>(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char c = s[i + k];
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            putCodePoint(kReplacement);
            // Only the lead byte is skipped, so a valid character right after a broken sequence
            // survives. C0 80 decodes to 0, below 0x80, and yields two U+FFFD, one per byte.
            ++i;
            continue;
        }
        putCodePoint(cp);
        i += 1 + extra;
    }
    return out;
}

}  // namespace jet
