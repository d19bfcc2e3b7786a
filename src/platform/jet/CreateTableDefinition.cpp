#include "platform/jet/CreateTableDefinition.h"

#include "platform/jet/Coding.h"
#include "platform/jet/Error.h"
#include "platform/jet/Text.h"

namespace jet {

namespace {

constexpr std::uint32_t kMagic1625 = 1625;
constexpr std::uint32_t kIndexMagic1923 = 1923;

class Out {
public:
    void u8(std::uint32_t v) { appendLe(b_, v, 1); }
    void u16(std::uint32_t v) { appendLe(b_, v, 2); }
    void u32(std::uint32_t v) { appendLe(b_, v, 4); }
    void ref(UsageMapRef r) { u8(r.row), appendLe(b_, r.page, 3); }
    void zeros(std::size_t n) { b_.insert(b_.end(), n, 0); }
    void name(const std::string& utf8) {
        const std::string units = encodeUtf16le(utf8);
        u16(static_cast<std::uint32_t>(units.size()));
        b_.insert(b_.end(), units.begin(), units.end());
    }
    std::vector<std::uint8_t>& bytes() { return b_; }

private:
    std::vector<std::uint8_t> b_;
};

}  // namespace

Page buildTableDefinitionPage(const NewTable& t) {
    Out o;
    o.u8(0x02), o.u8(0x01), o.u16(0), o.u32(0);  // type, free space (set below), next page
    o.u32(0);                                    // definition length (set below)
    o.u32(kMagic1625);
    o.u32(t.rowCount);
    o.u32(t.autoNumber);
    o.u8(0x01);  // needed for AutoNumber to work in Access
    o.zeros(15);
    o.u8(t.system ? 'S' : 'N');
    o.u16(t.maxColumns), o.u16(t.varColumns), o.u16(static_cast<std::uint32_t>(t.columns.size()));
    o.u32(static_cast<std::uint32_t>(t.indexes.size())),
        o.u32(static_cast<std::uint32_t>(t.indexes.size()));
    o.ref(t.ownedPages), o.ref(t.freePages);
    for (const NewIndex& i : t.indexes) o.u32(0), o.u32(i.uniqueEntries), o.u32(0);
    for (const NewColumn& c : t.columns) {
        const bool text = c.typeCode == 0x0A || c.typeCode == 0x0C;
        o.u8(c.typeCode), o.u32(kMagic1625), o.u16(c.number), o.u16(c.varIndex), o.u16(c.number);
        o.u16(text ? 0x0409 : 0), o.u8(0), o.u8(0);  // sort order General, version 0
        o.u8(c.flags), o.u8(c.extraFlags), o.u32(0), o.u16(c.fixedOffset), o.u16(c.length);
    }
    for (const NewColumn& c : t.columns) o.name(c.name);
    for (const NewIndex& i : t.indexes) {
        o.u32(kIndexMagic1923);
        for (std::size_t k = 0; k < 10; ++k) {
            if (k < i.columns.size())
                o.u16(i.columns[k]), o.u8(0x01);
            else
                o.u16(0xFFFF), o.u8(0);
        }
        o.ref(i.pagesMap), o.u32(i.rootPage), o.u32(0), o.u8(i.flags), o.zeros(5);
    }
    for (std::size_t n = 0; n < t.indexes.size(); ++n) {
        o.u32(kMagic1625), o.u32(static_cast<std::uint32_t>(n)),
            o.u32(static_cast<std::uint32_t>(n));
        o.u8(0), o.u32(0xFFFFFFFF), o.u32(0), o.u8(0), o.u8(0), o.u8(t.indexes[n].indexType),
            o.u32(0);
    }
    for (const NewIndex& i : t.indexes) o.name(i.name);
    for (const NewLongValueMaps& m : t.longValueMaps)
        o.u16(m.columnNumber), o.ref(m.ownedPages), o.ref(m.freePages);
    o.u16(0xFFFF);

    std::vector<std::uint8_t>& b = o.bytes();
    if (b.size() + 8 > kPageSize) throw Error("table definition too large for one page");
    const std::uint32_t length = static_cast<std::uint32_t>(b.size());
    const std::uint32_t free = static_cast<std::uint32_t>(kPageSize - length - 8);
    putLe16(b.data() + 2, static_cast<std::uint16_t>(free));
    putLe32(b.data() + 8, length);
    Page page{};
    std::copy(b.begin(), b.end(), page.begin());
    return page;
}

}  // namespace jet
