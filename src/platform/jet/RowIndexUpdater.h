#pragma once

#include <memory>

#include "platform/jet/PageAllocator.h"
#include "platform/jet/PageTransaction.h"
#include "platform/jet/RowId.h"
#include "platform/jet/TableDefinition.h"
#include "platform/jet/TableWriter.h"

namespace jet {

class IndexWriter;
class TransactionIndexPages;

// Keeps every index of one table in step with its rows inside one commit. The check*
// calls come before any page of the commit changes and throw Error when a key cannot be
// encoded or a unique key would repeat, so that a refused row writes nothing.
// The work is done by IndexWriter (IndexWriter.h) over the commit's pages.
class RowIndexUpdater {
public:
    RowIndexUpdater(PageTransaction& tx, PageAllocator& allocator, const TableDefinition& table);
    ~RowIndexUpdater();

    void checkInsert(const RowValues& values);
    void checkUpdate(const RowValues& before, const RowValues& after, RowId id);

    void add(const RowValues& values, RowId id);
    void update(const RowValues& before, const RowValues& after, RowId id);
    void remove(const RowValues& values, RowId id);

    // Writes the index pages changed by the calls above. Call once after the row changes.
    void finish();

private:
    std::unique_ptr<TransactionIndexPages> pages_;
    std::unique_ptr<IndexWriter> writer_;  // null for a table without indexes
};

}  // namespace jet
