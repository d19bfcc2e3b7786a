#pragma once

#include <array>
#include <cstdint>

namespace jet {

// How one UTF-16 code unit takes part in a key of Access's "General" text sort order
// (Jet 4, sort version 0). A key has an inline part (one entry per character, compared
// first: base letters, case folded) and trailing sections that break ties: accents,
// "crazy" flags of some extended letters, and the positions of "unprintable" characters
// such as the apostrophe and the hyphen.
enum class SortCharKind : std::uint8_t {
    Ignored,           // contributes nothing
    Simple,            // inline bytes only
    International,     // inline bytes + accent bytes
    Unprintable,       // nothing inline; an entry (position, code) in the unprintable section
    UnprintableExt,    // nothing inline; a modifier added to the last accent byte
    InternationalExt,  // inline bytes + optional accent byte + a crazy flag
    Surrogate,         // half of a surrogate pair: outside the table, never encodable
};

struct SortCharCode {
    SortCharKind kind = SortCharKind::Ignored;
    std::uint8_t inlineLength = 0;  // 0..4
    std::array<std::uint8_t, 4> inlineBytes{};
    std::uint8_t accentLength = 0;  // 0..2
    std::array<std::uint8_t, 2> accentBytes{};
    std::uint8_t code = 0;       // Unprintable: its code; UnprintableExt: the modifier
    std::uint8_t crazyFlag = 0;  // InternationalExt: 2 or 3
};

// The code of a UTF-16 code unit. The table is decoded from SortCodesTable.cpp on first
// use (thread-safe) and then stays in memory.
const SortCharCode& sortCharCode(char16_t unit);

}  // namespace jet
