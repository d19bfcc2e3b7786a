/*
 * Maps a stored column type code to its display name; a code without a case of its own, such as
 * 0x0D, is formatted as "Unknown(0x0D)", 13 characters that fit the 24-byte buffer with their
 * terminator.
 */
#include "platform/jet/ColumnType.h"

#include <cstdio>

namespace jet {

std::string typeName(std::uint8_t typeCode) {
    switch (typeCode) {
    case 0x01: return "Boolean";
    case 0x02: return "Byte";
    case 0x03: return "Integer";
    case 0x04: return "Long";
    case 0x05: return "Currency";
    case 0x06: return "Single";
    case 0x07: return "Double";
    case 0x08: return "DateTime";
    case 0x09: return "Binary";
    case 0x0A: return "Text";
    case 0x0B: return "OLE";
    case 0x0C: return "Memo";
    case 0x0F: return "GUID";
    case 0x10: return "Numeric";
    default: {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "Unknown(0x%02X)", typeCode);
        return buffer;
    }
    }
}

}  // namespace jet
