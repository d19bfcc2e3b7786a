#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace jet {

// Text as stored in Text and Memo values.
//
// A value is either plain UTF-16LE, or starts with FF FE ("compressed"): after the marker
// each byte is one character U+0001..U+00FF, and a 00 byte toggles between that mode and
// plain UTF-16LE (two bytes per code unit); the value may end in either mode.
//
// Both decoders append UTF-8 to out (cleared first). Surrogate pairs become one code
// point; an unpaired surrogate or a trailing odd byte becomes U+FFFD.
void decodeJetText(const std::uint8_t* data, std::size_t size, std::string& out);
std::string decodeJetText(const std::uint8_t* data, std::size_t size);

// Plain UTF-16LE (names in table definitions are never compressed).
void decodeUtf16le(const std::uint8_t* data, std::size_t size, std::string& out);
std::string decodeUtf16le(const std::uint8_t* data, std::size_t size);

// UTF-8 to UTF-16LE bytes; invalid UTF-8 sequences become U+FFFD.
std::string encodeUtf16le(const std::string& utf8);

// Appends the UTF-8 encoding of code point cp (U+FFFD for invalid code points).
void appendUtf8(std::uint32_t cp, std::string& out);

}  // namespace jet
