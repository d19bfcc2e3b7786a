/*
 * Reads a table's rows, either by scanning its owned pages or by RowId. Both routes go through
 * liveRow, which skips deleted slots and follows the pointer of a moved row, and the decoder then
 * turns the bytes into values. Scanned pages, single-row pages and moved copies have separate
 * buffers, so one read does not overwrite another's page.
 */
#include "platform/jet/TableReader.h"

#include "platform/jet/DataPage.h"
#include "platform/jet/Error.h"
#include "platform/jet/UsageMap.h"

namespace jet {

TableReader::TableReader(const PageFile& file, const TableDefinition& table)
    : file_(file), table_(table), longValues_(file), decoder_(file, table, &longValues_) {}

// The returned view points into bytes or, for a moved row, into moved_, so it must be used before
// that buffer is read into again. storedAt may be null and is set only when a row is returned.
std::optional<ByteView> TableReader::liveRow(const Page& bytes, std::uint32_t pageNumber,
                                             std::uint16_t index, RowId* storedAt) {
    DataPage page(bytes);
    if (index >= page.slotCount()) return std::nullopt;
    // The flag is read straight from the 2-byte slot entry, so a deleted slot with odd bounds is
    // skipped instead of raising an error. Moved copies carry this bit too, which keeps a scan
    // from returning them twice.
    const std::uint16_t raw = le16(bytes.data() + DataPage::kHeaderSize + 2 * index);
    if (raw & DataPage::kDeleted) return std::nullopt;
    auto slot = page.slot(index);
    // Built only on the way to an error: this runs once per row.
    auto where = [&] {
        return "row " + std::to_string(index) + " on page " + std::to_string(pageNumber);
    };
    if (!slot) file_.fail("damaged data page: " + where() + " has impossible bounds");
    if (!slot->overflow()) {
        if (storedAt) *storedAt = RowId{pageNumber, index};
        return ByteView(bytes.data() + slot->start, slot->size());
    }
    // A moved row: the slot holds the pointer (u8 row, u24 page) of the copy. The copy is
    // never itself a pointer, so one hop ends the walk.
    if (slot->size() < 4) file_.fail("damaged data page: moved " + where() + " has no pointer");
    const RowId target = RowId::fromPointer(le32(bytes.data() + slot->start));
    const std::string targetWhere =
        "row " + std::to_string(target.row) + " on page " + std::to_string(target.page);
    if (target.page == 0 || target.page >= file_.pageCount())
        file_.fail("damaged data page: " + where() + " points beyond the end of the file");
    file_.read(target.page, moved_);
    DataPage movedPage(moved_);
    auto movedSlot = movedPage.slot(target.row);
    if (!movedPage.isDataPage() || !movedSlot)
        file_.fail("damaged data page: " + where() + " points at missing " + targetWhere);
    // The overflow bit is refused here, but the deleted bit is not, since a moved copy is stored
    // with it.
    if (movedSlot->overflow())
        file_.fail("damaged data page: " + where() + " points at another pointer, " + targetWhere);
    if (storedAt) *storedAt = target;
    return ByteView(moved_.data() + movedSlot->start, movedSlot->size());
}

// A moved row is reported under its original slot's RowId, not the copy's. The visitor stops the
// scan by returning false, and the values vector is reused between rows, so it must copy what it
// keeps.
void TableReader::scan(const Visitor& visit) {
    const UsageMap owned = UsageMap::read(file_, table_.ownedPages);
    std::vector<Value> values;
    for (std::uint32_t pageNumber : owned.pages()) {
        file_.read(pageNumber, scanPage_);
        DataPage page(scanPage_);
        // Only this table's data pages hold its rows; anything else in the map is skipped.
        if (!page.isDataPage() || page.owner() != table_.firstPage()) continue;
        const std::uint16_t count = page.slotCount();
        for (std::uint16_t index = 0; index < count; ++index) {
            auto row = liveRow(scanPage_, pageNumber, index, nullptr);
            if (!row) continue;
            decoder_.decode(*row, values);
            if (!visit(RowId{pageNumber, index}, values)) return;
        }
    }
}

std::vector<Row> TableReader::readAll() {
    std::vector<Row> rows;
    // The stored row count is just a size hint. From 1000000 up nothing is reserved, so a damaged
    // count cannot force a huge allocation; the vector grows as rows arrive.
    rows.reserve(table_.rowCount < 1000000 ? table_.rowCount : 0);
    scan([&rows](const RowId& id, const std::vector<Value>& values) {
        rows.push_back(Row{id, values});
        return true;
    });
    return rows;
}

// Returns a copy because the view would be overwritten by the next read. A RowId outside the file
// or on another table's page gives nullopt, while a damaged slot fails.
std::optional<Bytes> TableReader::readRawRow(RowId id, RowId* storedAt) {
    if (id.page == 0 || id.page >= file_.pageCount()) return std::nullopt;
    file_.read(id.page, page_);
    DataPage page(page_);
    if (!page.isDataPage() || page.owner() != table_.firstPage()) return std::nullopt;
    auto row = liveRow(page_, id.page, id.row, storedAt);
    if (!row) return std::nullopt;
    return Bytes(row->data(), row->data() + row->size());
}

std::optional<std::vector<Value>> TableReader::readRow(RowId id) {
    if (id.page == 0 || id.page >= file_.pageCount()) return std::nullopt;
    file_.read(id.page, page_);
    DataPage page(page_);
    if (!page.isDataPage() || page.owner() != table_.firstPage()) return std::nullopt;
    auto row = liveRow(page_, id.page, id.row, nullptr);
    if (!row) return std::nullopt;
    std::vector<Value> values;
    decoder_.decode(*row, values);
    return values;
}

}  // namespace jet
