#include "platform/jet/TableEditor.h"

#include "platform/jet/Coding.h"
#include "platform/jet/DataPage.h"
#include "platform/jet/DataPageWriter.h"
#include "platform/jet/Error.h"
#include "platform/jet/RowDecoder.h"
#include "platform/jet/RowIndexUpdater.h"
#include "platform/jet/UsageMapWriter.h"

namespace jet {

namespace {

constexpr std::uint16_t kMovedCopy = DataPage::kDeleted;
constexpr std::uint16_t kPointer = DataPage::kOverflow;
constexpr std::uint16_t kDeletedRow = DataPage::kDeleted | DataPage::kOverflow;

Bytes pointerTo(RowId id) {
    Bytes pointer(4);
    putLe32(pointer.data(), id.toPointer());
    return pointer;
}

}  // namespace

TableEditor::TableEditor(PageTransaction& tx, PageAllocator& allocator, TableDefinition table)
    : tx_(tx),
      allocator_(allocator),
      table_(std::move(table)),
      encoder_(table_),
      longValues_(tx.file()),
      indexes_(std::make_unique<RowIndexUpdater>(tx, allocator, table_)),
      rowCount_(table_.rowCount),
      autoNumber_(table_.autoNumber) {}

TableEditor::~TableEditor() = default;

void TableEditor::fail(const std::string& reason) const { tx_.file().fail(reason); }

std::optional<TableEditor::Stored> TableEditor::readStored(RowId id) {
    if (id.page >= tx_.pageCount()) return std::nullopt;
    const Page& page = tx_.read(id.page);
    DataPage header(page);
    if (!header.isDataPage() || header.owner() != table_.firstPage()) return std::nullopt;
    auto slot = header.slot(id.row);
    if (!slot || slot->deleted()) return std::nullopt;
    Stored stored;
    stored.storedAt = id;
    Bytes bytes(page.begin() + slot->start, page.begin() + slot->end);
    if (slot->overflow()) {
        if (bytes.size() < 4) fail("damaged moved row on page " + std::to_string(id.page));
        stored.moved = true;
        stored.storedAt = RowId::fromPointer(le32(bytes.data()));
        if (stored.storedAt.page >= tx_.pageCount()) fail("moved row points past the file end");
        const Page& target = tx_.read(stored.storedAt.page);
        auto copy = DataPage(target).slot(stored.storedAt.row);
        if (!DataPage(target).isDataPage() || !copy)
            fail("moved row on page " + std::to_string(id.page) + " points at a missing row");
        bytes.assign(target.begin() + copy->start, target.begin() + copy->end);
    }
    RowDecoder(tx_.file(), table_, &longValues_)
        .decode(ByteView(bytes.data(), bytes.size()), stored.values);
    stored.raw = RawFields::split(table_, ByteView(bytes.data(), bytes.size()));
    return stored;
}

TableEditor::Stored TableEditor::requireUnchanged(RowId id, const RowValues& seen) {
    auto stored = readStored(id);
    if (!stored || stored->values != seen)
        fail("the record was changed or removed by another user");
    return std::move(*stored);
}

std::uint32_t TableEditor::newDataPage() {
    const std::uint32_t page = allocator_.allocate();
    DataPageWriter::initialise(tx_.write(page), table_.firstPage());
    auto allocate = [this] { return allocator_.allocate(); };
    UsageMapWriter(tx_, table_.ownedPages, UsageMapWriter::Outside::Rebase, allocate)
        .setBit(page, true);
    UsageMapWriter(tx_, table_.freePages, UsageMapWriter::Outside::Rebase, allocate)
        .setBit(page, true);
    return page;
}

void TableEditor::addToFreeMap(std::uint32_t page) {
    UsageMapWriter(tx_, table_.freePages, UsageMapWriter::Outside::Rebase, [this] {
        return allocator_.allocate();
    }).setBit(page, true);
}

RowId TableEditor::place(const Bytes& row, std::uint16_t flags) {
    if (!insertPage_) {
        // The last page of the table that the free-space map offers.
        UsageMapWriter owned(tx_, table_.ownedPages, UsageMapWriter::Outside::Rebase);
        UsageMapWriter free(tx_, table_.freePages, UsageMapWriter::Outside::Rebase);
        for (std::uint32_t page : free.members(tx_.pageCount())) {
            const Page& p = tx_.read(page);
            if (DataPage(p).isDataPage() && DataPage(p).owner() == table_.firstPage() &&
                owned.bit(page))
                insertPage_ = page;
        }
    }
    if (insertPage_ && !DataPageWriter(tx_.write(*insertPage_)).fits(row.size())) {
        UsageMapWriter(tx_, table_.freePages, UsageMapWriter::Outside::Rebase)
            .setBit(*insertPage_, false);
        insertPage_.reset();
    }
    if (!insertPage_) insertPage_ = newDataPage();
    DataPageWriter writer(tx_.write(*insertPage_));
    const std::uint16_t slot = writer.append(row, flags);
    return RowId{*insertPage_, slot};
}

InsertedRow TableEditor::insert(const RowValues& input) {
    Bytes row;
    const RowId id = add(input, row);
    // What a reader will decode (texts as stored, Booleans normalised).
    RowValues stored;
    RowDecoder(tx_.file(), table_, &longValues_).decode(ByteView(row.data(), row.size()), stored);
    return InsertedRow{id, std::move(stored)};
}

RowId TableEditor::append(const RowValues& values) {
    Bytes row;
    return add(values, row);
}

RowId TableEditor::add(const RowValues& input, Bytes& row) {
    RowValues values = input;
    for (std::size_t i = 0; i < table_.columns.size(); ++i) {
        const Column& c = table_.columns[i];
        if (c.typeCode == 0x04 && (c.flags & kColumnAutoNumber)) {
            if (autoNumber_ >= static_cast<std::uint32_t>(INT32_MAX))
                fail("no AutoNumber values left in " + table_.name);
            values[i] = Value(static_cast<std::int64_t>(autoNumber_ + 1));
        }
    }
    row = encoder_.encode(values, nullptr, nullptr);
    indexes_->checkInsert(values);
    const RowId id = place(row, 0);
    indexes_->add(values, id);
    for (const Column& c : table_.columns)
        if (c.typeCode == 0x04 && (c.flags & kColumnAutoNumber)) ++autoNumber_;
    ++rowCount_;
    tx_.limitMemory();
    return id;
}

RowId TableEditor::update(RowId id, const RowValues& seen, const RowValues& input) {
    Stored stored = requireUnchanged(id, seen);
    RowValues values = input;
    if (values.size() != table_.columns.size()) fail("wrong number of values for " + table_.name);
    for (std::size_t i = 0; i < table_.columns.size(); ++i)
        if (table_.columns[i].isAutoNumber()) values[i] = stored.values[i];
    const Bytes row = encoder_.encode(values, &stored.values, &stored.raw);
    indexes_->checkUpdate(stored.values, values, id);

    if (!stored.moved) {
        DataPageWriter page(tx_.write(id.page));
        if (!page.replace(id.row, row, 0)) {
            const RowId copy = place(row, kMovedCopy);
            DataPageWriter(tx_.write(id.page)).replace(id.row, pointerTo(copy), kPointer);
        }
    } else {
        DataPageWriter copyPage(tx_.write(stored.storedAt.page));
        if (!copyPage.replace(stored.storedAt.row, row, kMovedCopy)) {
            copyPage.replace(stored.storedAt.row, {}, kDeletedRow);
            const RowId copy = place(row, kMovedCopy);
            DataPageWriter(tx_.write(id.page)).replace(id.row, pointerTo(copy), kPointer);
        }
    }
    indexes_->update(stored.values, values, id);
    tx_.limitMemory();
    return id;
}

void TableEditor::remove(RowId id, const RowValues& seen) {
    Stored stored = requireUnchanged(id, seen);
    indexes_->remove(stored.values, id);
    if (stored.moved) {
        DataPageWriter(tx_.write(stored.storedAt.page))
            .replace(stored.storedAt.row, {}, kDeletedRow);
        addToFreeMap(stored.storedAt.page);
    }
    DataPageWriter(tx_.write(id.page)).replace(id.row, {}, kDeletedRow);
    addToFreeMap(id.page);
    --rowCount_;
    tx_.limitMemory();
}

void TableEditor::finish() {
    indexes_->finish();
    if (rowCount_ == table_.rowCount && autoNumber_ == table_.autoNumber) return;
    Page& tdef = tx_.write(table_.firstPage());
    putLe32(tdef.data() + tdef::kRowCount, rowCount_);
    putLe32(tdef.data() + tdef::kAutoNumber, autoNumber_);
    table_.rowCount = rowCount_;
    table_.autoNumber = autoNumber_;
}

}  // namespace jet
