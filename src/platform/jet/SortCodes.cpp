/*
 * Expands a compact byte stream into one sort code per UTF-16 code unit and answers lookups from
 * that table. A step byte repeats the previous code, shifts it or starts a full record, so
 * decoding must run in order from unit 0. Damage found on the way throws std::logic_error.
 */
#include "platform/jet/SortCodes.h"

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace jet {
namespace detail {
extern const unsigned char kSortCodeStream[];
extern const unsigned long kSortCodeStreamSize;
}  // namespace detail

namespace {

constexpr std::size_t kUnitCount = 0x10000;

// Reads the stream that tools/sortcodes-gen/generate.py writes (its docstring gives the
// layout). Every read is checked: a damaged table is a build fault, reported loudly.
class SortCodeStreamReader {
public:
    SortCodeStreamReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    std::vector<SortCharCode> decodeAll() {
        std::vector<SortCharCode> codes;
        codes.reserve(kUnitCount);
        while (codes.size() < kUnitCount) {
            const std::uint8_t step = next();
            if (step < 0x80) {
                codes.push_back(shifted(codes, step));
            } else if (step < 0xC0) {
                codes.push_back(record(step));
            } else {
                if (codes.empty()) fail();
                // The low six bits hold the run length minus one: 0xC0 adds one copy, 0xFF adds
                // 64.
                const std::size_t repeat = (step & 0x3Fu) + 1;
                for (std::size_t i = 0; i < repeat && codes.size() < kUnitCount; ++i)
                    codes.push_back(codes.back());
            }
        }
        // Bytes left over after the last unit mean the stream and the table disagree.
        if (pos_ != size_) fail();
        return codes;
    }

private:
    std::uint8_t next() {
        if (pos_ >= size_) fail();
        return data_[pos_++];
    }
    [[noreturn]] static void fail() {
        throw std::logic_error("sort code table is damaged (SortCodesTable.cpp)");
    }

    // Copies the previous code and adds delta to its last inline byte, so 0x10 with step 0x02
    // gives 0x12. Only a Simple code with at least one inline byte can be the base.
    static SortCharCode shifted(const std::vector<SortCharCode>& codes, std::uint8_t delta) {
        if (codes.empty() || codes.back().kind != SortCharKind::Simple ||
            codes.back().inlineLength == 0)
            fail();
        SortCharCode code = codes.back();
        code.inlineBytes[code.inlineLength - 1] =
            static_cast<std::uint8_t>(code.inlineBytes[code.inlineLength - 1] + delta);
        return code;
    }

    SortCharCode record(std::uint8_t header) {
        SortCharCode code;
        // Bits 3 to 5 give the kind and bits 0 to 2 the inline length: header 0x8A is kind 1
        // (Simple) with two inline bytes following.
        const unsigned kind = (header >> 3) & 0x7u;
        if (kind > static_cast<unsigned>(SortCharKind::Surrogate)) fail();
        code.kind = static_cast<SortCharKind>(kind);
        code.inlineLength = header & 0x7u;
        if (code.inlineLength > code.inlineBytes.size()) fail();
        for (std::size_t i = 0; i < code.inlineLength; ++i) code.inlineBytes[i] = next();
        switch (code.kind) {
        case SortCharKind::International:
        case SortCharKind::InternationalExt:
            code.accentLength = next();
            // Checked before the loop, which would otherwise write past accentBytes.
            if (code.accentLength > code.accentBytes.size()) fail();
            for (std::size_t i = 0; i < code.accentLength; ++i) code.accentBytes[i] = next();
            if (code.kind == SortCharKind::InternationalExt) code.crazyFlag = next();
            break;
        case SortCharKind::Unprintable:
        case SortCharKind::UnprintableExt: code.code = next(); break;
        default: break;
        }
        return code;
    }

    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace

const SortCharCode& sortCharCode(char16_t unit) {
    // If decoding throws, the static stays uninitialised and the next call decodes again.
    static const std::vector<SortCharCode> table =
        SortCodeStreamReader(detail::kSortCodeStream, detail::kSortCodeStreamSize).decodeAll();
    return table[unit];
}

}  // namespace jet
