#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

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
        return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
    }
    std::optional<std::uint32_t> u24(std::size_t offset) const {
        if (!has(offset, 3)) return std::nullopt;
        return std::uint32_t{data_[offset]} | (std::uint32_t{data_[offset + 1]} << 8) |
               (std::uint32_t{data_[offset + 2]} << 16);
    }
    std::optional<std::uint32_t> u32(std::size_t offset) const {
        if (!has(offset, 4)) return std::nullopt;
        return std::uint32_t{data_[offset]} | (std::uint32_t{data_[offset + 1]} << 8) |
               (std::uint32_t{data_[offset + 2]} << 16) |
               (std::uint32_t{data_[offset + 3]} << 24);
    }
    std::optional<std::uint64_t> u64(std::size_t offset) const {
        auto lo = u32(offset);
        auto hi = u32(offset + 4);
        if (!lo || !hi) return std::nullopt;
        return std::uint64_t{*lo} | (std::uint64_t{*hi} << 32);
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// Unchecked little-endian reads for callers that have already checked the bounds.
inline std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t le24(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
}
inline std::uint32_t le32(const std::uint8_t* p) {
    return le24(p) | (std::uint32_t{p[3]} << 24);
}

}  // namespace jet
