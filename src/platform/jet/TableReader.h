#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/jet/LongValueReader.h"
#include "platform/jet/PageFile.h"
#include "platform/jet/RowDecoder.h"
#include "platform/jet/RowId.h"
#include "platform/jet/TableDefinition.h"
#include "platform/jet/Value.h"

namespace jet {

// One live row: where it is and its values in the order of TableDefinition::columns.
struct Row {
    RowId id;
    std::vector<Value> values;
};

// Reads the rows of one table.
//
// The table's data pages are the pages of its owned-pages usage map that are data pages
// owned by the table's first TDEF page. A scan visits them in ascending page order and
// their slots in ascending order; deleted slots (0x8000) are skipped, and a slot flagged
// 0x4000 is replaced by the row its pointer names (one hop: the moved copy is itself
// never a pointer). Its RowId stays that of the original slot.
class TableReader {
public:
    TableReader(const PageFile& file, const TableDefinition& table);

    // Calls visit for each live row; visit returns false to stop. The values vector is
    // reused between calls: copy what must outlive the call. The visitor may call readRow()
    // and readRawRow() of the same reader.
    using Visitor = std::function<bool(const RowId&, const std::vector<Value>&)>;
    void scan(const Visitor& visit);

    // All live rows.
    std::vector<Row> readAll();

    // The values of the row with that id, following a move; nullopt when the slot does not
    // exist or is deleted. Throws Error for a damaged page.
    std::optional<std::vector<Value>> readRow(RowId id);

    // The stored bytes of the row with that id after following a move, and where they are
    // (storedAt); nullopt when the slot does not exist or is deleted.
    std::optional<Bytes> readRawRow(RowId id, RowId* storedAt = nullptr);

private:
    // Bounds of the live row behind slot `index` of page (page number pageNumber),
    // following a move into moved_; nullopt for a deleted slot.
    std::optional<ByteView> liveRow(const Page& page, std::uint32_t pageNumber, std::uint16_t index,
                                    RowId* storedAt);

    const PageFile& file_;
    const TableDefinition& table_;
    LongValueReader longValues_;
    RowDecoder decoder_;
    Page scanPage_{};  // the page a scan is on; apart from page_ so that a visitor may
                       // call readRow()
    Page page_{};
    Page moved_{};
};

}  // namespace jet
