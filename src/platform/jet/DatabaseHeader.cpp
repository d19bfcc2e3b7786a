#include "platform/jet/DatabaseHeader.h"

#include <cstring>

#include "platform/jet/ByteView.h"
#include "platform/jet/Error.h"

namespace jet {

namespace {

constexpr std::size_t kMaskOffset = 0x18;
constexpr std::size_t kMaskLength = 128;
constexpr std::uint8_t kMaskKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
constexpr char kJetSignature[] = "Standard Jet DB";
constexpr char kAceSignature[] = "Standard ACE DB";

}  // namespace

void rc4KeyStream(const std::uint8_t* key, std::size_t keyLength, std::uint8_t* out,
                  std::size_t count) {
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<std::uint8_t>(j + s[i] + key[static_cast<std::size_t>(i) % keyLength]);
        std::swap(s[i], s[j]);
    }
    std::uint8_t a = 0, b = 0;
    for (std::size_t k = 0; k < count; ++k) {
        a = static_cast<std::uint8_t>(a + 1);
        b = static_cast<std::uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        out[k] = s[static_cast<std::uint8_t>(s[a] + s[b])];
    }
}

void DatabaseHeader::toggleMask(Page& page0) {
    std::uint8_t stream[kMaskLength];
    rc4KeyStream(kMaskKey, sizeof kMaskKey, stream, kMaskLength);
    for (std::size_t i = 0; i < kMaskLength; ++i) page0[kMaskOffset + i] ^= stream[i];
}

DatabaseHeader DatabaseHeader::read(const PageFile& file) {
    if (file.pageCount() < 1) file.fail("not an Access database (shorter than one page)");
    DatabaseHeader header;
    file.read(0, header.unmasked);
    const Page& raw = header.unmasked;
    const bool jet = std::memcmp(raw.data() + 4, kJetSignature, sizeof kJetSignature) == 0;
    const bool ace = std::memcmp(raw.data() + 4, kAceSignature, sizeof kAceSignature) == 0;
    if (raw[0] != 0x00 || raw[1] != 0x01 || (!jet && !ace))
        file.fail("not an Access database (no Jet signature on page 0)");
    const std::uint64_t size = file.byteSize();
    if (size % kPageSize != 0)
        file.fail("damaged database: the file length " + std::to_string(size) +
                  " is not a whole number of 4096-byte pages");
    header.version = raw[0x14];
    if (ace || header.version >= 2)
        file.fail(
            "Access 2007 or later format (.accdb), not supported; only Access 2000-2003 "
            "(.mdb, Jet 4) files are supported");
    if (header.version == 0)
        file.fail(
            "Access 97 format (Jet 3), not supported; only Access 2000-2003 (.mdb, Jet 4) "
            "files are supported");
    if (file.pageCount() < 3) file.fail("damaged database: too few pages for the system tables");

    toggleMask(header.unmasked);
    const std::uint8_t* p = header.unmasked.data();
    header.codePage = le16(p + 0x3C);
    header.databaseKey = le32(p + 0x3E);
    header.sortOrder = le16(p + 0x6E);
    std::memcpy(&header.creationDate, p + 0x72, sizeof header.creationDate);
    // The password field is masked again with the little-endian bytes of the creation
    // date's whole days as an int32; an empty password starts with a NUL character.
    const double days = header.creationDate;
    const std::int32_t whole =
        (days > -2147483648.0 && days < 2147483647.0) ? static_cast<std::int32_t>(days) : 0;
    const auto key = static_cast<std::uint32_t>(whole);
    const std::uint16_t firstChar =
        static_cast<std::uint16_t>(le16(p + 0x42) ^ static_cast<std::uint16_t>(key & 0xFFFF));
    header.hasPassword = firstChar != 0;
    if (header.databaseKey != 0) file.fail("encrypted database (pages are encoded), not supported");
    return header;
}

}  // namespace jet
