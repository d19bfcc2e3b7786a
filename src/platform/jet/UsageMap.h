#pragma once

#include <cstdint>
#include <vector>

#include "platform/jet/PageFile.h"
#include "platform/jet/TableDefinition.h"

namespace jet {

// A usage map: a set of page numbers, stored as a row on a data page.
//
//   Inline    (first byte 0x00): u32 start page, then a bitmap; bit i (LSB first in each
//             byte) set <=> page start + i is in the set.
//   Reference (first byte 0x01): a list of u32 page numbers of bitmap pages (type 0x05,
//             0 = none); bitmap page k covers pages [k*32736, (k+1)*32736): its bytes
//             4..4095 are the bitmap (05 01 00 00 header).
//
// The global map (page 1, row 0) uses the same encoding with "bit set = page free".
class UsageMap {
public:
    enum class Kind : std::uint8_t { Inline = 0, Reference = 1 };

    // Reads the map row ref points at. Throws Error when the row or a bitmap page is
    // missing, of the wrong type, or the kind byte is unknown.
    static UsageMap read(const PageFile& file, UsageMapRef ref);

    Kind kind() const { return kind_; }
    // The pages in the set, ascending. Pages at or beyond the file's end are left out.
    const std::vector<std::uint32_t>& pages() const { return pages_; }
    bool contains(std::uint32_t page) const;

    // Inline maps: the start page and bitmap length in bytes; reference maps: the bitmap
    // page numbers (0 = not allocated).
    std::uint32_t inlineStart() const { return inlineStart_; }
    std::uint32_t inlineBitmapBytes() const { return inlineBitmapBytes_; }
    const std::vector<std::uint32_t>& bitmapPages() const { return bitmapPages_; }

    // Where the map row is (for the writer): the data page, slot and row bounds.
    UsageMapRef ref() const { return ref_; }

private:
    Kind kind_ = Kind::Inline;
    UsageMapRef ref_;
    std::uint32_t inlineStart_ = 0;
    std::uint32_t inlineBitmapBytes_ = 0;
    std::vector<std::uint32_t> bitmapPages_;
    std::vector<std::uint32_t> pages_;
};

}  // namespace jet
