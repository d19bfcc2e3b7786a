#include "platform/jet/CheckDatabase.h"

#include <map>
#include <set>

#include "platform/jet/DataPage.h"
#include "platform/jet/IndexCheck.h"
#include "platform/jet/UsageMap.h"

namespace jet {

namespace {

constexpr std::uint32_t kGlobalMapPage = 1;

class Checker {
public:
    explicit Checker(Database& db) : db_(db), file_(db.file()) {}

    std::vector<std::string> run() {
        // One snapshot: no commit may land between the reads of the pages checked together.
        const auto snapshot = db_.lockSnapshot();
        pageCount_ = file_.pageCount();
        claim(0, "the database header");
        claim(kGlobalMapPage, "the usage-map rows");
        for (const CatalogEntry& entry : db_.catalog().entries())
            if (entry.isLocalTable()) checkTable(entry);
        checkGlobalMap();
        return problems_;
    }

private:
    void problem(const std::string& text) { problems_.push_back(text); }

    void claim(std::uint32_t page, const std::string& owner) {
        auto [it, fresh] = claims_.emplace(page, owner);
        if (!fresh && it->second != owner)
            problem("page " + std::to_string(page) + " belongs to both " + it->second + " and " +
                    owner);
    }

    std::optional<UsageMap> readMap(UsageMapRef ref, const std::string& what) {
        if (!ref.valid()) return std::nullopt;  // a long-value column that never held a value
        try {
            UsageMap map = UsageMap::read(file_, ref);
            claim(ref.page, "the usage-map rows");
            for (std::uint32_t p : map.bitmapPages())
                if (p != 0) claim(p, what);
            return map;
        } catch (const Error& e) {
            problem(what + ": " + e.what());
            return std::nullopt;
        }
    }

    void checkTable(const CatalogEntry& entry) {
        TableDefinition table;
        try {
            table = db_.table(entry.name);
        } catch (const Error& e) {
            problem("table " + entry.name + ": " + e.what());
            return;
        }
        const std::string owner = "table " + table.name;
        for (std::uint32_t p : table.tdefPages) claim(p, owner);
        auto owned = readMap(table.ownedPages, owner + " (owned-pages map)");
        auto free = readMap(table.freePages, owner + " (free-space map)");
        if (owned) {
            for (std::uint32_t p : owned->pages()) {
                claim(p, owner);
                Page page{};
                file_.read(p, page);
                DataPage data(page);
                if (!data.isDataPage() || data.owner() != table.firstPage())
                    problem(owner + ": owned page " + std::to_string(p) +
                            " is not one of its data pages");
                else
                    checkDataPage(table, p, page);
            }
            if (free)
                for (std::uint32_t p : free->pages())
                    if (!owned->contains(p))
                        problem(owner + ": free-space map lists page " + std::to_string(p) +
                                " it does not own");
        }
        for (const RealIndex& index : table.realIndexes)
            if (auto map = readMap(index.pagesMap,
                                   owner + " (index " + std::to_string(index.number) + ")"))
                for (std::uint32_t p : map->pages())
                    claim(p, owner + " index " + std::to_string(index.number));
        for (const LongValueMaps& lv : table.longValueMaps) {
            const std::string what =
                owner + " long values of column " + std::to_string(lv.columnNumber);
            if (auto map = readMap(lv.ownedPages, what))
                for (std::uint32_t p : map->pages()) claim(p, what);
            readMap(lv.freePages, what);
        }
        dataPagesByOwner_[table.firstPage()] = owner;
        ownedBy_[table.firstPage()] = owned ? owned->pages() : std::vector<std::uint32_t>{};
        checkRows(table);
        for (const std::string& p : checkIndexes(db_, table)) problem(owner + ": " + p);
    }

    void checkDataPage(const TableDefinition& table, std::uint32_t number, const Page& page) {
        DataPage data(page);
        const std::string where = "table " + table.name + " page " + std::to_string(number);
        std::uint16_t lowest = kPageSize;
        for (std::uint16_t i = 0; i < data.slotCount(); ++i) {
            auto slot = data.slot(i);
            if (!slot) {
                problem(where + ": slot " + std::to_string(i) +
                        " is out of order or out of the page");
                return;
            }
            lowest = slot->start;
            if (slot->overflow() && !slot->deleted()) checkPointer(table, where, page, *slot);
        }
        const int expected = int{lowest} - int(DataPage::kHeaderSize + 2 * data.slotCount());
        if (data.freeSpace() != expected)
            problem(where + ": free-space field " + std::to_string(data.freeSpace()) +
                    ", rows leave " + std::to_string(expected));
    }

    void checkPointer(const TableDefinition& table, const std::string& where, const Page& page,
                      const DataPage::Slot& slot) {
        if (slot.size() < 4) {
            problem(where + ": a moved row's pointer is cut short");
            return;
        }
        const RowId target = RowId::fromPointer(le32(page.data() + slot.start));
        if (target.page >= pageCount_) {
            problem(where + ": a moved row points past the end of the file");
            return;
        }
        Page copy{};
        file_.read(target.page, copy);
        auto copySlot = DataPage(copy).slot(target.row);
        if (DataPage(copy).owner() != table.firstPage() || !copySlot ||
            copySlot->flags != DataPage::kDeleted)
            problem(where + ": a moved row points at page " + std::to_string(target.page) +
                    " row " + std::to_string(target.row) +
                    ", which is not a moved copy of this table");
    }

    void checkRows(const TableDefinition& table) {
        std::uint32_t live = 0;
        std::int64_t largestKey = 0;
        int autoColumn = -1;
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            if (table.columns[i].typeCode == 0x04 && (table.columns[i].flags & kColumnAutoNumber))
                autoColumn = static_cast<int>(i);
        try {
            db_.scan(table, [&](const RowId&, const std::vector<Value>& values) {
                ++live;
                if (autoColumn >= 0 && values[autoColumn].isInt())
                    largestKey = std::max(largestKey, values[autoColumn].asInt());
                return true;
            });
        } catch (const Error& e) {
            problem("table " + table.name + ": " + e.what());
            return;
        }
        // Access itself lets the counts of its system tables drift; only user tables count.
        if (live != table.rowCount && table.tableType != 'S')
            problem("table " + table.name + ": definition counts " +
                    std::to_string(table.rowCount) + " rows, " + std::to_string(live) + " found");
        if (autoColumn >= 0 && largestKey > static_cast<std::int64_t>(table.autoNumber))
            problem("table " + table.name + ": AutoNumber value " +
                    std::to_string(table.autoNumber) + " is below the largest key " +
                    std::to_string(largestKey));
    }

    void checkGlobalMap() {
        std::optional<UsageMap> global;
        try {
            global = UsageMap::read(file_, UsageMapRef{kGlobalMapPage, 0});
        } catch (const Error&) {
            // Access writes page-based global maps whose bitmap pointers no reader
            // understands (they are refused for writing); nothing to compare against.
            return;
        }
        for (const auto& [page, owner] : claims_)
            if (page < pageCount_ && global->contains(page))
                problem("page " + std::to_string(page) + " of " + owner +
                        " is marked free in the global usage map");
        // Data pages that name a table as owner but are missing from its owned map would
        // be invisible to readers.
        for (std::uint32_t p = 2; p < pageCount_; ++p) {
            if (claims_.count(p) || global->contains(p)) continue;
            Page page{};
            file_.read(p, page);
            DataPage data(page);
            if (data.isDataPage() && dataPagesByOwner_.count(data.owner()))
                problem("page " + std::to_string(p) + " holds rows of " +
                        dataPagesByOwner_[data.owner()] + " but is not in its owned-pages map");
        }
    }

    Database& db_;
    PageFile& file_;
    std::uint32_t pageCount_ = 0;
    std::map<std::uint32_t, std::string> claims_;
    std::map<std::uint32_t, std::string> dataPagesByOwner_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> ownedBy_;
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> checkDatabase(Database& db) { return Checker(db).run(); }

}  // namespace jet
