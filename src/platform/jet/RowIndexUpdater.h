#pragma once

#include "platform/jet/PageAllocator.h"
#include "platform/jet/PageTransaction.h"
#include "platform/jet/RowId.h"
#include "platform/jet/TableDefinition.h"
#include "platform/jet/TableWriter.h"

namespace jet {

// Keeps every index of one table in step with its rows inside one commit. The check*
// calls come before any page of the commit changes and throw Error when a key cannot be
// encoded or a unique key would repeat, so that a refused row writes nothing.
class RowIndexUpdater {
public:
    RowIndexUpdater(PageTransaction& tx, PageAllocator& allocator, const TableDefinition& table);

    void checkInsert(const RowValues& values);
    void checkUpdate(const RowValues& before, const RowValues& after, RowId id);

    void add(const RowValues& values, RowId id);
    void update(const RowValues& before, const RowValues& after, RowId id);
    void remove(const RowValues& values, RowId id);

private:
    void refuseIndexedTable() const;

    PageTransaction& tx_;
    const TableDefinition& table_;
};

}  // namespace jet
