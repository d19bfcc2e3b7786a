#pragma once

#include <cstdint>
#include <string>

namespace jet {

// Column type codes as stored in byte 0 of a column descriptor of a table definition.
// Fixed sizes in bytes in the row's fixed area are given by fixedSize(); Boolean uses no
// bytes at all (its value is the null-mask bit).
enum class ColumnType : std::uint8_t {
    Boolean = 0x01,   // null-mask bit is the value
    Byte = 0x02,      // u8
    Integer = 0x03,   // i16
    Long = 0x04,      // i32
    Currency = 0x05,  // i64, ten-thousandths
    Single = 0x06,    // IEEE f32
    Double = 0x07,    // IEEE f64
    DateTime = 0x08,  // f64 days since 1899-12-30, fraction = time of day
    Binary = 0x09,    // variable, up to 255 bytes
    Text = 0x0A,      // variable, UTF-16LE or compressed (see Text.h)
    OLE = 0x0B,       // long value, raw bytes
    Memo = 0x0C,      // long value, text
    GUID = 0x0F,      // 16 bytes
    Numeric = 0x10,   // 17 bytes: sign byte + 16-byte magnitude; precision/scale in TDEF
};

// Fixed size in bytes for the types that have one, 0 for Boolean and variable types.
inline int fixedSize(std::uint8_t typeCode) {
    switch (typeCode) {
    case 0x02: return 1;
    case 0x03: return 2;
    case 0x04:
    case 0x06: return 4;
    case 0x05:
    case 0x07:
    case 0x08: return 8;
    case 0x0F: return 16;
    case 0x10: return 17;
    default: return 0;
    }
}

// Human-readable name ("Long", "Text", ..., "Unknown(0x11)").
std::string typeName(std::uint8_t typeCode);

}  // namespace jet
