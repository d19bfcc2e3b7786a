#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/jet/PageFile.h"

namespace jet {

// Page 0, the database header.
//
//   0x00  4    00 01 00 00
//   0x04  16   "Standard Jet DB\0"  ("Standard ACE DB\0" in .accdb files)
//   0x14  u8   format version: 0 = Jet 3, 1 = Jet 4, 2 and above = ACE
//   0x18  128  masked region: XOR with the first 128 bytes of the RC4 key stream of the
//              key C7 DA 39 6B. Unmasked, at page offsets:
//                0x3C u16  code page
//                0x3E u32  database key; non-zero = every page >= 1 is RC4-encrypted
//                0x42 40   database password, UCS-2, NUL-terminated, further XORed with
//                          the 4 little-endian bytes of the creation date's whole days
//                          (the double at 0x72 truncated to an int32), repeating
//                0x6E u16  default sort order (0x0409 General)
//                0x72 f64  creation date (days since 1899-12-30)
//   0xE00 512  per-user commit bytes; never modified
//
// A database password is only checked by the Access engine; it does not encrypt the
// pages, so a file with a password and database key 0 reads like any other.
struct DatabaseHeader {
    std::uint8_t version = 0;
    std::uint16_t codePage = 0;
    std::uint32_t databaseKey = 0;
    std::uint16_t sortOrder = 0;
    double creationDate = 0;
    bool hasPassword = false;

    // Page 0 with the masked region unmasked (the other bytes as stored).
    Page unmasked{};

    // Decodes page 0 of file. Throws Error naming the file and the reason for: a file too
    // short for a header or with a wrong signature ("not an Access database"), a length
    // that is not a whole number of pages ("damaged database"), Jet 3 ("Access 97
    // format, only Access 2000-2003 files are supported"), ACE (".accdb format, not
    // supported"), and a non-zero database key ("encrypted database, not supported").
    static DatabaseHeader read(const PageFile& file);

    // XORs the masked region of a page-0 image with the key stream, in place: applied to a
    // stored page it unmasks, applied to an unmasked page it masks again.
    static void toggleMask(Page& page0);
};

// The RC4 key stream for the given key, written into out (used for the header mask).
void rc4KeyStream(const std::uint8_t* key, std::size_t keyLength, std::uint8_t* out,
                  std::size_t count);

}  // namespace jet
