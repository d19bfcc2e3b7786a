#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jet {

// Keys of Access's "General" text sort order as Jet 4 files use it (sort order 0x0409,
// sort version 0): the bytes Access writes for a Text column in an index entry, and the
// order Access gives text in `order by`.
//
// Key of one text value (ascending): flag 0x7F, then per character its inline sort bytes
// (case folded: "a" and "A" are the same; accented letters give their base letter), then
// 0x01, then the trailing sections that are present (accents; 01 01 + crazy flags;
// 01 + unprintable positions), then 0x00. Descending: flag 0x80, the same bytes after the
// flag inverted, then 0x00. Only the first 255 UTF-16 code units count, and trailing
// spaces are dropped ("ab " and "ab" have the same key). Keys compare as unsigned bytes.
//
// Every character of the Basic Multilingual Plane has a code. Characters outside it
// (surrogate pairs in UTF-16, 4-byte sequences in UTF-8), lone surrogates and invalid
// UTF-8 have none: such text cannot be an index key.

inline constexpr std::uint16_t kGeneralSortOrder = 0x0409;
inline constexpr std::uint8_t kGeneralSortVersion = 0;
inline constexpr std::size_t kMaxIndexedTextUnits = 255;

enum class KeyOrder { Ascending, Descending };

// The index key segment of a non-null text value (flag byte included), or nullopt when the
// text holds a character without a code.
std::optional<std::string> encodeTextKey(std::u16string_view text,
                                         KeyOrder order = KeyOrder::Ascending);
std::optional<std::string> encodeTextKey(std::string_view utf8,
                                         KeyOrder order = KeyOrder::Ascending);

// The first character (within the indexed part) that has no code: its position in
// characters (code points) from the start, and the code point (U+FFFD for invalid UTF-8).
struct UnencodableCharacter {
    std::size_t position = 0;
    char32_t codePoint = 0;
};
std::optional<UnencodableCharacter> findUnencodableCharacter(std::string_view utf8);

// A byte string whose unsigned byte order is the order of texts for `order by`: for text
// that can be encoded it is the ascending index key, so the order is exactly Access's;
// characters without a code are left out of the key and then break ties by code point
// after the texts without them. Equal keys mean Access sees the texts as equal
// ("Smith" / "SMITH").
std::string textOrderingKey(std::string_view utf8);
// The same key appended to `out`: sorting many texts reuses one buffer.
void appendTextOrderingKey(std::string_view utf8, std::string& out);

// <0, 0, >0 as a sorts before, with or after b (non-null texts; nulls are the caller's).
int compareText(std::string_view utf8A, std::string_view utf8B);

}  // namespace jet
