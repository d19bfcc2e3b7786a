#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/jet/Coding.h"

namespace jet {

// A bounds-checked view of bytes with little-endian readers. Every read checks
// offset + size <= size(); a read outside returns std::nullopt (try*) so that decoders can
// turn it into an Error that names the file, never into an out-of-bounds access.
class ByteView {
public:
    ByteView() = default;
    ByteView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    bool has(std::size_t offset, std::size_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }
    // The sub-view [offset, offset+count); an empty view when it does not fit.
    std::optional<ByteView> sub(std::size_t offset, std::size_t count) const {
        if (!has(offset, count)) return std::nullopt;
        return ByteView(data_ + offset, count);
    }
    std::optional<std::uint8_t> u8(std::size_t offset) const {
        if (!has(offset, 1)) return std::nullopt;
        return data_[offset];
    }
    std::optional<std::uint16_t> u16(std::size_t offset) const {
        if (!has(offset, 2)) return std::nullopt;
        return le16(data_ + offset);
    }
    std::optional<std::uint32_t> u24(std::size_t offset) const {
        if (!has(offset, 3)) return std::nullopt;
        return le24(data_ + offset);
    }
    std::optional<std::uint32_t> u32(std::size_t offset) const {
        if (!has(offset, 4)) return std::nullopt;
        return le32(data_ + offset);
    }
    std::optional<std::uint64_t> u64(std::size_t offset) const {
        if (!has(offset, 8)) return std::nullopt;
        return le64(data_ + offset);
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace jet
