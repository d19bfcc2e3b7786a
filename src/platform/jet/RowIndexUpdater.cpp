/*
 * Passes the index work of one table on to an IndexWriter, which reaches pages through the
 * commit's transaction and allocator. A table with no real indexes gets no writer, and every call
 * then does nothing. Row changes go through add, update and remove, and finish flushes the writer.
 */
#include "platform/jet/RowIndexUpdater.h"

#include "platform/jet/IndexWriter.h"
#include "platform/jet/TransactionIndexPages.h"

namespace jet {

RowIndexUpdater::RowIndexUpdater(PageTransaction& tx, PageAllocator& allocator,
                                 const TableDefinition& table)
    : pages_(std::make_unique<TransactionIndexPages>(tx, allocator)) {
    if (!table.realIndexes.empty()) writer_ = std::make_unique<IndexWriter>(*pages_, table);
}

// Defined here because unique_ptr needs the complete types that the header only forward-declares.
RowIndexUpdater::~RowIndexUpdater() = default;

void RowIndexUpdater::checkInsert(const RowValues& values) {
    if (writer_) writer_->checkInsert(values);
}
void RowIndexUpdater::checkUpdate(const RowValues& before, const RowValues& after, RowId id) {
    if (writer_) writer_->checkUpdate(before, after, id);
}
void RowIndexUpdater::add(const RowValues& values, RowId id) {
    if (writer_) writer_->add(values, id);
}
void RowIndexUpdater::update(const RowValues& before, const RowValues& after, RowId id) {
    if (writer_) writer_->update(before, after, id);
}
void RowIndexUpdater::remove(const RowValues& values, RowId id) {
    if (writer_) writer_->remove(values, id);
}
void RowIndexUpdater::finish() {
    if (writer_) writer_->flush();
}

}  // namespace jet
