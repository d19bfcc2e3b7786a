#include "platform/jet/SortKey.h"

#include <vector>

#include "platform/jet/SortCodes.h"

namespace jet {
namespace {

constexpr char kEndText = 0x01;
constexpr char kEndKey = 0x00;
constexpr char kAscendingFlag = 0x7F;
constexpr char kDescendingFlag = static_cast<char>(0x80);
constexpr char kAccentPlaceholder = 0x02;
constexpr std::uint8_t kCrazyFlagIgnoredAtEnd = 0x03;
constexpr char kCrazyByteBase = static_cast<char>(0x80);
constexpr std::string_view kCrazySuffix{"\xFF\x02\x80\xFF\x80", 5};
constexpr char kCrazyBeforeUnprintable = static_cast<char>(0xFF);
constexpr char kUnprintableMidfix = 0x06;

// Collects the sections of one key while the characters are fed in order, then joins them.
//
// Accent section: one entry per inline character up to the last accented one, a
// placeholder 0x02 for each unaccented character; placeholders (and 0x00/0x01) at its end
// are dropped. An UnprintableExt character adds its modifier to the last accent byte (or,
// when there is none yet, starts the section with the modifier as a prefix byte that the
// unprintable positions do not count).
// Unprintable section: per unprintable character u16 BE ((7 + 4 * p) | 0x8000), 0x06, code,
// where p counts inline characters before it, measured in accent-section entries once that
// section has started.
// Crazy section: the flags (2 or 3) of InternationalExt characters, trailing 3s dropped,
// packed three to a byte as 0x80 | f0 << 4 | f1 << 2 | f2, then a fixed suffix.
class TextKeyBuilder {
public:
    void add(const SortCharCode& code) {
        const std::size_t position = inlineChars_;
        if (code.inlineLength > 0) {
            inline_.append(reinterpret_cast<const char*>(code.inlineBytes.data()),
                           code.inlineLength);
            ++inlineChars_;
        }
        switch (code.kind) {
        case SortCharKind::International:
        case SortCharKind::InternationalExt:
            if (code.accentLength > 0) addAccent(position, code);
            if (code.kind == SortCharKind::InternationalExt) crazy_.push_back(code.crazyFlag);
            break;
        case SortCharKind::UnprintableExt:
            if (code.code != 0) addAccentModifier(position, code.code);
            break;
        case SortCharKind::Unprintable: addUnprintable(position, code.code); break;
        default: break;
        }
    }

    // Appends the key (flag byte first) to `out`.
    void finish(KeyOrder order, std::string& out) {
        const std::size_t start = out.size();
        out.push_back(order == KeyOrder::Ascending ? kAscendingFlag : kDescendingFlag);
        out += inline_;
        out.push_back(kEndText);
        std::size_t accentEnd = accents_.size();
        while (accentEnd > 0 && static_cast<std::uint8_t>(accents_[accentEnd - 1]) <= 0x02)
            --accentEnd;
        out.append(accents_, 0, accentEnd);
        if (!crazy_.empty() || !unprintable_.empty()) {
            out.push_back(kEndText);
            out.push_back(kEndText);
            if (!crazy_.empty()) {
                appendCrazy(out);
                if (!unprintable_.empty()) out.push_back(kCrazyBeforeUnprintable);
            }
            if (!unprintable_.empty()) {
                out.push_back(kEndText);
                out += unprintable_;
            }
        }
        out.push_back(kEndKey);
        if (order == KeyOrder::Ascending) return;
        for (std::size_t i = start + 1; i < out.size(); ++i) out[i] = static_cast<char>(~out[i]);
        out.push_back(kEndKey);
    }

    // Forgets the characters fed so far; the buffers keep their capacity for the next key.
    void reset() {
        inline_.clear();
        inlineChars_ = 0;
        accents_.clear();
        accentChars_ = 0;
        accentPrefix_ = 0;
        accentsStarted_ = false;
        unprintable_.clear();
        crazy_.clear();
    }

private:
    void padAccents(std::size_t position) {
        accentsStarted_ = true;
        if (accentChars_ < position) {
            accents_.append(position - accentChars_, kAccentPlaceholder);
            accentChars_ = position;
        }
    }
    void addAccent(std::size_t position, const SortCharCode& code) {
        padAccents(position);
        accents_.append(reinterpret_cast<const char*>(code.accentBytes.data()), code.accentLength);
        ++accentChars_;
    }
    void addAccentModifier(std::size_t position, std::uint8_t modifier) {
        padAccents(position);
        if (accents_.empty()) {
            accents_.push_back(static_cast<char>(modifier));
            accentPrefix_ = 1;
        } else {
            accents_.back() =
                static_cast<char>(static_cast<std::uint8_t>(accents_.back()) + modifier);
        }
    }
    void addUnprintable(std::size_t position, std::uint8_t code) {
        std::size_t slot = position;
        if (accentsStarted_) slot = accents_.size() + (position - accentChars_) - accentPrefix_;
        const unsigned offset = (7u + 4u * static_cast<unsigned>(slot)) | 0x8000u;
        unprintable_.push_back(static_cast<char>((offset >> 8) & 0xFF));
        unprintable_.push_back(static_cast<char>(offset & 0xFF));
        unprintable_.push_back(kUnprintableMidfix);
        unprintable_.push_back(static_cast<char>(code));
    }
    void appendCrazy(std::string& body) const {
        std::size_t count = crazy_.size();
        while (count > 0 && crazy_[count - 1] == kCrazyFlagIgnoredAtEnd) --count;
        for (std::size_t i = 0; i < count; i += 3) {
            unsigned byte = static_cast<std::uint8_t>(kCrazyByteBase);
            for (std::size_t j = 0; j < 3 && i + j < count; ++j)
                byte |= static_cast<unsigned>(crazy_[i + j]) << (2 * (2 - j));
            body.push_back(static_cast<char>(byte));
        }
        body += kCrazySuffix;
    }

    std::string inline_;
    std::size_t inlineChars_ = 0;
    std::string accents_;
    std::size_t accentChars_ = 0;
    std::size_t accentPrefix_ = 0;
    bool accentsStarted_ = false;
    std::string unprintable_;
    std::vector<std::uint8_t> crazy_;
};

// The part of a text that takes part in a key: the first 255 code units, trailing
// spaces dropped.
std::u16string_view indexedPart(std::u16string_view text) {
    text = text.substr(0, kMaxIndexedTextUnits);
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    return text;
}

// One decoded character of UTF-8 input.
struct DecodedChar {
    char32_t codePoint;
    bool valid;
};

// Decodes the character that starts at utf8[i] (i < size) and returns the bytes it takes.
// Strict UTF-8 (no overlong forms, no surrogates, at most U+10FFFF): a byte that does not
// start a valid sequence is one invalid character of its own.
std::size_t decodeOne(std::string_view utf8, std::size_t i, DecodedChar& out) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    if (lead < 0x80) {
        out = {lead, true};
        return 1;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    }
    bool ok = length > 0 && i + length <= utf8.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(utf8[i + k]);
        ok = (next & 0xC0) == 0x80;
        cp = (cp << 6) | (next & 0x3F);
    }
    ok = ok && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!ok) {
        out = {0xFFFD, false};
        return 1;
    }
    out = {cp, true};
    return length;
}

std::vector<DecodedChar> decodeUtf8(std::string_view utf8) {
    std::vector<DecodedChar> chars;
    chars.reserve(utf8.size());
    DecodedChar c{};
    for (std::size_t i = 0; i < utf8.size();) {
        i += decodeOne(utf8, i, c);
        chars.push_back(c);
    }
    return chars;
}

// Appends the UTF-16 of one decoded character; an invalid character becomes a lone
// surrogate so that it has no code, like a character outside the Basic Multilingual Plane.
void appendUtf16(const DecodedChar& c, std::u16string& units) {
    if (!c.valid) {
        units.push_back(u'\xDC00');
    } else if (c.codePoint >= 0x10000) {
        const char32_t v = c.codePoint - 0x10000;
        units.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
        units.push_back(static_cast<char16_t>(c.codePoint));
    }
}

// The UTF-16 of the text's first `limit` code units (the last character may overshoot by
// one unit), written into `units` (cleared first, capacity kept). Plain ASCII, the common
// case, takes one byte per unit without decoding.
void decodeIndexedUnits(std::string_view utf8, std::size_t limit, std::u16string& units) {
    units.clear();
    DecodedChar c{};
    for (std::size_t i = 0; i < utf8.size() && units.size() < limit;) {
        std::size_t asciiEnd = i;
        const std::size_t room = limit - units.size();
        while (asciiEnd < utf8.size() && asciiEnd - i < room &&
               static_cast<std::uint8_t>(utf8[asciiEnd]) < 0x80)
            ++asciiEnd;
        if (asciiEnd > i) {
            units.append(utf8.begin() + static_cast<std::ptrdiff_t>(i),
                         utf8.begin() + static_cast<std::ptrdiff_t>(asciiEnd));
            i = asciiEnd;
            continue;
        }
        i += decodeOne(utf8, i, c);
        appendUtf16(c, units);
    }
}

// Feeds the indexed part of `units` to `builder`; returns false when a unit has no code
// (after feeding the others only when `skipUncoded`, else stopping there).
bool feedIndexedPart(std::u16string_view units, TextKeyBuilder& builder, bool skipUncoded) {
    bool allCoded = true;
    for (char16_t unit : indexedPart(units)) {
        const SortCharCode& code = sortCharCode(unit);
        if (code.kind == SortCharKind::Surrogate) {
            allCoded = false;
            if (!skipUncoded) return false;
            continue;
        }
        builder.add(code);
    }
    return allCoded;
}

// Per-thread buffers of the key functions: ordering keys are made once per row when
// sorting, and reusing these keeps that free of allocations.
struct KeyScratch {
    TextKeyBuilder builder;
    std::u16string units;
};
KeyScratch& scratch() {
    thread_local KeyScratch buffers;
    buffers.builder.reset();
    return buffers;
}

}  // namespace

std::optional<std::string> encodeTextKey(std::u16string_view text, KeyOrder order) {
    TextKeyBuilder& builder = scratch().builder;
    if (!feedIndexedPart(text, builder, false)) return std::nullopt;
    std::string key;
    builder.finish(order, key);
    return key;
}

std::optional<std::string> encodeTextKey(std::string_view utf8, KeyOrder order) {
    KeyScratch& buffers = scratch();
    decodeIndexedUnits(utf8, kMaxIndexedTextUnits, buffers.units);
    if (!feedIndexedPart(buffers.units, buffers.builder, false)) return std::nullopt;
    std::string key;
    buffers.builder.finish(order, key);
    return key;
}

std::optional<UnencodableCharacter> findUnencodableCharacter(std::string_view utf8) {
    const std::vector<DecodedChar> chars = decodeUtf8(utf8);
    std::size_t units = 0;
    for (std::size_t i = 0; i < chars.size() && units < kMaxIndexedTextUnits; ++i) {
        if (!chars[i].valid || chars[i].codePoint >= 0x10000)
            return UnencodableCharacter{i, chars[i].codePoint};
        ++units;
    }
    return std::nullopt;
}

void appendTextOrderingKey(std::string_view utf8, std::string& out) {
    KeyScratch& buffers = scratch();
    decodeIndexedUnits(utf8, kMaxIndexedTextUnits, buffers.units);
    const bool allCoded = feedIndexedPart(buffers.units, buffers.builder, true);
    buffers.builder.finish(KeyOrder::Ascending, out);
    if (allCoded) return;
    // Tie-break after every text whose key is complete: code points, 3 bytes each, big
    // endian (invalid bytes as U+FFFD).
    DecodedChar c{};
    for (std::size_t i = 0; i < utf8.size();) {
        i += decodeOne(utf8, i, c);
        out.push_back(static_cast<char>((c.codePoint >> 16) & 0xFF));
        out.push_back(static_cast<char>((c.codePoint >> 8) & 0xFF));
        out.push_back(static_cast<char>(c.codePoint & 0xFF));
    }
}

std::string textOrderingKey(std::string_view utf8) {
    std::string key;
    appendTextOrderingKey(utf8, key);
    return key;
}

int compareText(std::string_view utf8A, std::string_view utf8B) {
    const int result = textOrderingKey(utf8A).compare(textOrderingKey(utf8B));
    return (result > 0) - (result < 0);
}

}  // namespace jet
