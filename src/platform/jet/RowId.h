#pragma once

#include <compare>
#include <cstdint>

namespace jet {

// Where a row lives: data page and slot number on that page. This is the row's identity
// for indexes and for the lifetime of the row: a row that moved on update keeps the RowId
// of its original slot, which then holds a pointer to the moved copy.
//
// On disk a row pointer is 4 bytes, little-endian: u8 row, u24 page.
struct RowId {
    std::uint32_t page = 0;
    std::uint16_t row = 0;  // slot number, 0..254

    static RowId fromPointer(std::uint32_t pointer) {
        return RowId{pointer >> 8, static_cast<std::uint16_t>(pointer & 0xFF)};
    }
    std::uint32_t toPointer() const { return (page << 8) | (row & 0xFFu); }

    friend auto operator<=>(const RowId&, const RowId&) = default;
};

}  // namespace jet
