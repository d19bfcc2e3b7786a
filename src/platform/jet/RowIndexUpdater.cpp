#include "platform/jet/RowIndexUpdater.h"

namespace jet {

RowIndexUpdater::RowIndexUpdater(PageTransaction& tx, PageAllocator&, const TableDefinition& table)
    : tx_(tx), table_(table) {}

void RowIndexUpdater::refuseIndexedTable() const {
    if (!table_.realIndexes.empty())
        tx_.file().fail("table " + table_.name + " has indexes, which this version cannot update");
}

void RowIndexUpdater::checkInsert(const RowValues&) { refuseIndexedTable(); }
void RowIndexUpdater::checkUpdate(const RowValues&, const RowValues&, RowId) { refuseIndexedTable(); }
void RowIndexUpdater::add(const RowValues&, RowId) { refuseIndexedTable(); }
void RowIndexUpdater::update(const RowValues&, const RowValues&, RowId) { refuseIndexedTable(); }
void RowIndexUpdater::remove(const RowValues&, RowId) { refuseIndexedTable(); }

}  // namespace jet
