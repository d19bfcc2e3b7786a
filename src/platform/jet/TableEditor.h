#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/jet/LongValueReader.h"
#include "platform/jet/PageAllocator.h"
#include "platform/jet/PageTransaction.h"
#include "platform/jet/RowEncoder.h"
#include "platform/jet/TableDefinition.h"
#include "platform/jet/TableWriter.h"

namespace jet {

class RowIndexUpdater;

// Row changes of one table inside one commit: data pages, the table's owned and
// free-space usage maps, the row count and AutoNumber in its TDEF, and its indexes. After
// each row the commit's pages are bounded in memory (PageTransaction::limitMemory).
//
// Row placement: a new row goes to the last page that is in both the owned and the
// free-space map when it fits there, else to a new page (added to both maps; a full page
// leaves the free-space map). An updated row stays in its slot when its page can hold the
// new size (the page's rows are packed again); otherwise the new bytes go elsewhere with
// the slot flag 0x8000 ("moved copy", skipped by scans) and the original slot becomes a
// 4-byte pointer flagged 0x4000, so the row keeps its RowId. Deleting sets 0xC000 on the
// slot (and on a moved copy) and drops the row's bytes.
class TableEditor {
public:
    TableEditor(PageTransaction& tx, PageAllocator& allocator, TableDefinition table);
    ~TableEditor();

    const TableDefinition& table() const { return table_; }

    InsertedRow insert(const RowValues& values);
    // The same without reading the row back.
    RowId append(const RowValues& values);
    RowId update(RowId id, const RowValues& seen, const RowValues& values);
    void remove(RowId id, const RowValues& seen);

    // Writes the changed index pages, and the row count and AutoNumber into the TDEF. Call
    // once after the changes.
    void finish();

private:
    struct Stored {
        RowValues values;
        RawFields raw;
        RowId storedAt;  // where the bytes are (the moved copy for a moved row)
        bool moved = false;
    };
    RowId add(const RowValues& input, Bytes& row);
    std::optional<Stored> readStored(RowId id);
    Stored requireUnchanged(RowId id, const RowValues& seen);
    RowId place(const Bytes& row, std::uint16_t flags);
    std::uint32_t newDataPage();
    void addToFreeMap(std::uint32_t page);
    [[noreturn]] void fail(const std::string& reason) const;

    PageTransaction& tx_;
    PageAllocator& allocator_;
    TableDefinition table_;
    RowEncoder encoder_;
    LongValueReader longValues_;
    std::unique_ptr<RowIndexUpdater> indexes_;
    std::optional<std::uint32_t> insertPage_;
    std::uint32_t rowCount_;
    std::uint32_t autoNumber_;
};

}  // namespace jet
