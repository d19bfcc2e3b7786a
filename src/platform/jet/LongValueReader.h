#pragma once

#include <cstdint>

#include "platform/jet/ByteView.h"
#include "platform/jet/PageFile.h"
#include "platform/jet/Value.h"

namespace jet {

// Reads Memo and OLE values ("long values").
//
// In the row a long-value column holds a 12-byte reference, possibly followed by data:
//   0  u32  low 30 bits: total length L; top bits: 0x80000000 inline (the L bytes follow
//           at offset 12), 0x40000000 one LVAL row holds the value, 0 a chain of LVAL rows
//   4  4    row pointer (u8 row, u24 page) of the first LVAL row
//   8  u32  0
// LVAL rows live on data pages whose owner field is "LVAL". In a chain each row starts
// with the 4-byte row pointer of the next part (0 = last) followed by that part's bytes.
//
// The chain walk is bounded: at most one visit per (page, row) and never more bytes than
// the declared length, so a looping or overlong chain throws Error instead of hanging.
class LongValueReader {
public:
    explicit LongValueReader(const PageFile& file) : file_(file) {}

    // The raw bytes of the value whose reference is ref (at least 12 bytes). Throws Error
    // when a referenced page or row is missing or the parts do not add up to L.
    Bytes read(ByteView ref);

private:
    const PageFile& file_;
    Page page_{};
    std::uint32_t loadedPage_ = 0;
    bool loaded_ = false;
};

}  // namespace jet
