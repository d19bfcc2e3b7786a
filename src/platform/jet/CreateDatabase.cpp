#include "platform/jet/CreateDatabase.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <random>

#include "platform/jet/Coding.h"
#include "platform/jet/CreateTableDefinition.h"
#include "platform/jet/DataPageWriter.h"
#include "platform/jet/DatabaseHeader.h"
#include "platform/jet/Error.h"
#include "platform/jet/FileSystem.h"
#include "platform/jet/IndexPage.h"
#include "platform/jet/RowEncoder.h"
#include "platform/jet/SortKey.h"

namespace jet {

namespace {

// Page plan of a new database.
enum PageNumber : std::uint32_t {
    kHeader = 0,
    kGlobalMap = 1,
    kObjectsTdef = 2,
    kAcesTdef = 3,
    kQueriesTdef = 4,
    kRelationshipsTdef = 5,
    kMapsPage = 6,
    kObjectsByParentName = 7,
    kObjectsById = 8,
    kAcesByObject = 9,
    kQueriesByObject = 10,
    kRelationshipsByName = 11,
    kRelationshipsByObject = 12,
    kRelationshipsByReferenced = 13,
    kObjectsData = 14,
    kAcesData = 15,
    kSetupTdef = 16,
    kSetupKey = 17,
    kClientsTdef = 18,
    kClientsKey = 19,
    kPageCount = 20,
};

constexpr std::uint8_t kFixedColumn = 0x13;  // fixed | can be null | 0x10, as Jet writes
constexpr std::uint8_t kVarColumn = 0x12;
constexpr std::uint8_t kBinaryColumn = 0x32;
constexpr std::uint8_t kUserFixed = 0x03;       // fixed | can be null
constexpr std::uint8_t kUserAutoNumber = 0x07;  // fixed | can be null | AutoNumber
constexpr std::uint8_t kUserText = 0x02;
constexpr std::uint8_t kCompressible = 0x01;
constexpr std::uint8_t kPrimaryKeyFlags = 0x89;  // unique | required | 0x80
constexpr std::uint16_t kText255 = 510;

constexpr std::int32_t kTablesContainer = 0x0F000001;
constexpr std::uint32_t kSystemObject = 0x80000000;

// Built-in security ids of a new Jet database and the rights Jet gives them.
const Bytes kSidCreator{0x65, 0x89};
const Bytes kSidAdmins{0x65, 0x8E};
const Bytes kSidEngine{0x64, 0x8B};
const Bytes kSidUsers{0x65, 0x8B};

// The map rows on kMapsPage are handed out in this order by MapRows.
class MapRows {
public:
    struct Row {
        std::uint32_t start = 0;
        std::vector<std::uint32_t> pages;
    };
    UsageMapRef add(std::vector<std::uint32_t> pages = {}) {
        rows_.push_back(Row{pages.empty() ? 0 : pages.front() / 8 * 8, std::move(pages)});
        return UsageMapRef{kMapsPage, static_cast<std::uint8_t>(rows_.size() - 1)};
    }
    void write(Page& page) const {
        DataPageWriter::initialise(page, 0);
        DataPageWriter writer(page);
        for (const Row& r : rows_) writer.append(inlineMap(r.start, r.pages));
    }
    static Bytes inlineMap(std::uint32_t start, const std::vector<std::uint32_t>& pages,
                           bool allOthers = false) {
        Bytes row(69, allOthers ? 0xFF : 0);
        row[0] = 0;
        putLe32(row.data() + 1, start);
        for (std::uint32_t p : pages) {
            const std::uint32_t bit = p - start;
            if (allOthers)
                row[5 + bit / 8] &= static_cast<std::uint8_t>(~(1u << (bit % 8)));
            else
                row[5 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
        }
        return row;
    }

private:
    std::vector<Row> rows_;
};

NewColumn fixedCol(const char* name, std::uint8_t type, std::uint16_t number, std::uint16_t offset,
                   std::uint16_t length, std::uint8_t flags = kFixedColumn) {
    return NewColumn{name, type, number, 0, offset, length, flags, 0};
}
NewColumn varCol(const char* name, std::uint8_t type, std::uint16_t number, std::uint16_t varIndex,
                 std::uint16_t length, std::uint8_t flags = kVarColumn, std::uint8_t extra = 0) {
    return NewColumn{name, type, number, varIndex, 0, length, flags, extra};
}
NewIndex index(const char* name, std::vector<std::uint16_t> columns, std::uint8_t flags,
               std::uint8_t type, std::uint32_t root, MapRows& maps) {
    return NewIndex{name, std::move(columns), flags, type, root, maps.add({root}), 0};
}

NewTable objectsTable(MapRows& maps) {
    NewTable t;
    t.system = true;
    t.maxColumns = 17, t.varColumns = 11;
    t.ownedPages = maps.add({kObjectsData});
    t.freePages = maps.add({kObjectsData});
    t.columns = {
        fixedCol("Id", 0x04, 0, 0, 4),
        fixedCol("ParentId", 0x04, 1, 4, 4),
        varCol("Name", 0x0A, 2, 0, kText255),
        fixedCol("Type", 0x03, 3, 8, 2),
        fixedCol("DateCreate", 0x08, 4, 10, 8),
        fixedCol("DateUpdate", 0x08, 5, 18, 8),
        varCol("Owner", 0x09, 6, 1, kText255, kBinaryColumn),
        fixedCol("Flags", 0x04, 7, 26, 4),
        varCol("Database", 0x0C, 8, 2, 0),
        varCol("Connect", 0x0C, 9, 3, 0),
        varCol("ForeignName", 0x0A, 10, 4, kText255),
        varCol("RmtInfoShort", 0x09, 11, 5, kText255),
        varCol("RmtInfoLong", 0x0B, 12, 6, 0),
        varCol("Lv", 0x0B, 13, 7, 0),
        varCol("LvProp", 0x0B, 14, 8, 0),
        varCol("LvModule", 0x0B, 15, 9, 0),
        varCol("LvExtra", 0x0B, 16, 10, 0),
    };
    t.indexes = {index("ParentIdName", {1, 2}, 0x81, 0, kObjectsByParentName, maps),
                 index("Id", {0}, 0x81, 1, kObjectsById, maps)};
    for (std::uint16_t column : {8, 9, 12, 13, 14, 15, 16}) {
        const UsageMapRef owned = maps.add();
        t.longValueMaps.push_back(NewLongValueMaps{column, owned, maps.add()});
    }
    return t;
}

NewTable acesTable(MapRows& maps) {
    NewTable t;
    t.system = true;
    t.maxColumns = 4, t.varColumns = 1;
    t.ownedPages = maps.add({kAcesData});
    t.freePages = maps.add({kAcesData});
    t.columns = {fixedCol("ObjectId", 0x04, 0, 0, 4),
                 varCol("SID", 0x09, 1, 0, kText255, kBinaryColumn), fixedCol("ACM", 0x04, 2, 4, 4),
                 fixedCol("FInheritable", 0x01, 3, 0, 1)};
    t.indexes = {index("ObjectId", {0}, 0x88, 0, kAcesByObject, maps)};
    return t;
}

NewTable queriesTable(MapRows& maps) {
    NewTable t;
    t.system = true;
    t.maxColumns = 8, t.varColumns = 4;
    t.ownedPages = maps.add();
    t.freePages = maps.add();
    t.columns = {fixedCol("ObjectId", 0x04, 0, 0, 4),   fixedCol("Attribute", 0x02, 1, 4, 1),
                 varCol("Order", 0x09, 2, 0, kText255), varCol("Name1", 0x0A, 3, 1, kText255),
                 varCol("Name2", 0x0A, 4, 2, kText255), varCol("Expression", 0x0C, 5, 3, 0),
                 fixedCol("Flag", 0x03, 6, 5, 2),       fixedCol("LvExtra", 0x04, 7, 7, 4)};
    t.indexes = {index("ObjectIdAttribute", {0, 1, 2}, 0x81, 1, kQueriesByObject, maps)};
    const UsageMapRef owned = maps.add();
    t.longValueMaps.push_back(NewLongValueMaps{5, owned, maps.add()});
    return t;
}

NewTable relationshipsTable(MapRows& maps) {
    NewTable t;
    t.system = true;
    t.maxColumns = 8, t.varColumns = 5;
    t.ownedPages = maps.add();
    t.freePages = maps.add();
    t.columns = {varCol("szRelationship", 0x0A, 0, 0, kText255),
                 fixedCol("grbit", 0x04, 1, 0, 4),
                 fixedCol("ccolumn", 0x04, 2, 4, 4),
                 fixedCol("icolumn", 0x04, 3, 8, 4),
                 varCol("szObject", 0x0A, 4, 1, kText255),
                 varCol("szColumn", 0x0A, 5, 2, kText255),
                 varCol("szReferencedObject", 0x0A, 6, 3, kText255),
                 varCol("szReferencedColumn", 0x0A, 7, 4, kText255)};
    t.indexes = {index("szRelationship", {0}, 0x82, 0, kRelationshipsByName, maps),
                 index("szObject", {4}, 0x82, 0, kRelationshipsByObject, maps),
                 index("szReferencedObject", {6}, 0x82, 0, kRelationshipsByReferenced, maps)};
    return t;
}

// A user table: ID AutoNumber primary key, then the given Text(255) columns in order,
// then the given Long Integer columns.
NewTable userTable(MapRows& maps, std::uint32_t keyRoot, const std::vector<std::string>& texts,
                   const std::vector<const char*>& longs) {
    NewTable t;
    t.ownedPages = maps.add();
    t.freePages = maps.add();
    std::uint16_t number = 0;
    t.columns.push_back(fixedCol("ID", 0x04, number++, 0, 4, kUserAutoNumber));
    std::uint16_t varIndex = 0;
    for (const std::string& name : texts)
        t.columns.push_back(
            varCol(name.c_str(), 0x0A, number++, varIndex++, kText255, kUserText, kCompressible));
    std::uint16_t offset = 4;
    for (const char* name : longs) {
        t.columns.push_back(fixedCol(name, 0x04, number++, offset, 4, kUserFixed));
        offset += 4;
    }
    t.maxColumns = number;
    t.varColumns = varIndex;
    t.indexes = {index("PrimaryKey", {0}, kPrimaryKeyFlags, 1, keyRoot, maps)};
    return t;
}

double oleDateNow() {
    using namespace std::chrono;
    const double unixDays =
        duration<double>(system_clock::now().time_since_epoch()).count() / 86400.0;
    return unixDays + 25569.0;  // 1970-01-01 as days since 1899-12-30
}

Page headerPage(double created) {
    Page page{};
    const std::uint8_t signature[] = {0x00, 0x01, 0x00, 0x00};
    std::memcpy(page.data(), signature, 4);
    std::memcpy(page.data() + 4, "Standard Jet DB", 16);
    page[0x14] = 1;  // Jet 4
    putLe16(page.data() + 0x3C, 1252);
    // No password: the password field holds zero XORed with the creation date's whole days.
    const std::int32_t days = static_cast<std::int32_t>(created);
    for (std::size_t i = 0; i < 40; i += 4)
        putLe32(page.data() + 0x42 + i, static_cast<std::uint32_t>(days));
    putLe16(page.data() + 0x6E, 0x0409);  // General sort order, version 0
    std::memcpy(page.data() + 0x72, &created, 8);
    for (std::size_t at = 0xE00; at < kPageSize; at += 2) putLe16(page.data() + at, 0x0100);
    DatabaseHeader::toggleMask(page);
    return page;
}

std::string longKey(std::int64_t v) {
    const std::uint32_t u = static_cast<std::uint32_t>(v) ^ 0x80000000u;
    return std::string{'\x7F', char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
}

// Rows go to one data page; their index entries are collected per index root.
class RowSink {
public:
    RowSink(Page& page, const TableDefinition& table)
        : page_(page), table_(table), encoder_(table) {}

    RowId add(const std::map<std::string, Value>& named) {
        std::vector<Value> values(table_.columns.size());
        for (const auto& [name, value] : named)
            values[static_cast<std::size_t>(table_.columnIndex(name))] = value;
        const Bytes row = encoder_.encode(values, nullptr, nullptr);
        DataPageWriter writer(page_);
        if (!writer.fits(row.size()))
            throw Error("new database: catalog rows do not fit on one page");
        ++count_;
        return RowId{pageNumber(), writer.append(row)};
    }
    std::uint32_t count() const { return count_; }

private:
    std::uint32_t pageNumber() const {
        return table_.firstPage() == kObjectsTdef ? kObjectsData : kAcesData;
    }
    Page& page_;
    const TableDefinition& table_;
    RowEncoder encoder_;
    std::uint32_t count_ = 0;
};

void writeLeaf(Page& page, std::uint32_t owner, std::vector<IndexEntry> entries) {
    std::sort(entries.begin(), entries.end(), entryLess);
    IndexPage leaf;
    leaf.leaf = true;
    leaf.owner = owner;
    leaf.entries = std::move(entries);
    leaf.encode(page);
}

void setCount(Page& tdef, std::size_t offset, std::uint32_t v) { putLe32(tdef.data() + offset, v); }

[[noreturn]] void failErrno(const std::string& path, const std::string& what) {
    throw Error(path, what + " (" + std::strerror(errno) + ")");
}

void writePages(int fd, const std::vector<Page>& pages, const std::string& path) {
    for (std::size_t n = 0; n < pages.size(); ++n)
        if (const int error =
                writeFully(fd, pages[n].data(), kPageSize, static_cast<off_t>(n * kPageSize))) {
            errno = error;
            failErrno(path, "cannot write the new database");
        }
}

// Creates a file of a new name beside path (as mkstemp, through the file system in use).
FileHandle createTemporary(const std::string& path, std::string& temp) {
    std::random_device entropy;
    std::mt19937_64 random(entropy());
    // Bounded: 100 names, each taken only when no file has it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + ".creating-" + std::to_string(random() % 1000000000000ull);
        FileHandle fd(
            fileSystem().open(temp, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (fd.valid() || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return {};
}

// Fills the catalog rows, the permission rows and the indexes over them.
void writeCatalog(std::vector<Page>& pages, const PageFile& file, double created) {
    TableDefinition objects = TableDefinition::read(file, kObjectsTdef);
    objects.name = "MSysObjects";
    TableDefinition aces = TableDefinition::read(file, kAcesTdef);
    aces.name = "MSysACEs";
    RowSink objectRows(pages[kObjectsData], objects);
    RowSink aceRows(pages[kAcesData], aces);
    std::vector<IndexEntry> byParentName, byId, byObject;

    auto object = [&](std::int32_t id, std::int32_t parent, const char* name, int type,
                      std::uint32_t flags, const Bytes& owner) {
        const RowId row = objectRows.add(
            {{"Id", Value(id)},
             {"ParentId", Value(parent)},
             {"Name", Value(name)},
             {"Type", Value(type)},
             {"DateCreate", Value(created)},
             {"DateUpdate", Value(created)},
             {"Owner", Value(owner)},
             {"Flags", Value(static_cast<std::int64_t>(static_cast<std::int32_t>(flags)))}});
        const auto nameKey = encodeTextKey(std::string_view(name));
        byParentName.push_back(IndexEntry{longKey(parent) + *nameKey, row, 0});
        byId.push_back(IndexEntry{longKey(id), row, 0});
    };
    auto ace = [&](std::int32_t objectId, const Bytes& sid, std::int64_t rights, bool inheritable) {
        const RowId row = aceRows.add({{"ObjectId", Value(objectId)},
                                       {"SID", Value(sid)},
                                       {"ACM", Value(rights)},
                                       {"FInheritable", Value(inheritable)}});
        byObject.push_back(IndexEntry{longKey(objectId), row, 0});
    };

    object(kTablesContainer, 0x0F000000, "Tables", 3, kSystemObject, kSidCreator);
    object(0x0F000002, 0x0F000000, "Databases", 3, kSystemObject, kSidCreator);
    object(0x0F000003, 0x0F000000, "Relationships", 3, kSystemObject, kSidCreator);
    object(0x10000000, 0x0F000002, "MSysDb", 2, kSystemObject, kSidEngine);
    object(kObjectsTdef, kTablesContainer, "MSysObjects", 1, kSystemObject, kSidCreator);
    object(kAcesTdef, kTablesContainer, "MSysACEs", 1, kSystemObject, kSidCreator);
    object(kQueriesTdef, kTablesContainer, "MSysQueries", 1, kSystemObject, kSidCreator);
    object(kRelationshipsTdef, kTablesContainer, "MSysRelationships", 1, kSystemObject,
           kSidCreator);
    object(kSetupTdef, kTablesContainer, "tblSetup", 1, 0, kSidCreator);
    object(kClientsTdef, kTablesContainer, "tblClients", 1, 0, kSidCreator);

    for (std::int32_t table : {kObjectsTdef, kAcesTdef, kQueriesTdef}) {
        ace(table, kSidEngine, 0x60000, false);
        ace(table, kSidUsers, 0x14, false);
    }
    ace(kRelationshipsTdef, kSidEngine, 0xE0000, false);
    ace(kRelationshipsTdef, kSidUsers, 0x14, false);
    for (std::int32_t container : {kTablesContainer, 0x0F000003}) {
        ace(container, kSidAdmins, 0xF01FE, true);
        ace(container, kSidEngine, 0x60001, false);
        ace(container, kSidUsers, container == kTablesContainer ? 0xFFEFF : 0xFFFFF, true);
    }
    ace(0x0F000002, kSidEngine, 0x60000, false);
    ace(0x10000000, kSidEngine, 0x6000E, false);
    ace(0x10000000, kSidUsers, 0xE, false);
    // New tables get full rights for every id the Tables container names.
    for (std::int32_t table : {kSetupTdef, kClientsTdef})
        for (const Bytes* sid : {&kSidAdmins, &kSidEngine, &kSidUsers})
            ace(table, *sid, 0xFFFFF, false);

    writeLeaf(pages[kObjectsByParentName], kObjectsTdef, byParentName);
    writeLeaf(pages[kObjectsById], kObjectsTdef, byId);
    writeLeaf(pages[kAcesByObject], kAcesTdef, byObject);
    // Row counts and each index's count of distinct keys (all keys are distinct here,
    // except object ids in MSysACEs).
    using namespace tdef;
    setCount(pages[kObjectsTdef], kRowCount, objectRows.count());
    setCount(pages[kObjectsTdef], kIndexCounters + kUniqueEntryCount, objectRows.count());
    setCount(pages[kObjectsTdef], kIndexCounters + kIndexCountersSize + kUniqueEntryCount,
             objectRows.count());
    setCount(pages[kAcesTdef], kRowCount, aceRows.count());
    std::vector<std::string> distinct;
    for (const IndexEntry& e : byObject) distinct.push_back(e.key);
    std::sort(distinct.begin(), distinct.end());
    setCount(pages[kAcesTdef], kIndexCounters + kUniqueEntryCount,
             static_cast<std::uint32_t>(std::unique(distinct.begin(), distinct.end()) -
                                        distinct.begin()));
}

}  // namespace

void createDatabase(const std::string& path) { createDatabase(path, {}); }

void createDatabase(const std::string& path, const std::vector<std::string>& moreClientColumns) {
    struct stat info {};
    if (fileSystem().lstat(path, info) == 0)
        throw Error(path, "the file already exists; it is not overwritten");

    const double created = oleDateNow();
    std::vector<Page> pages(kPageCount);
    pages[kHeader] = headerPage(created);
    DataPageWriter::initialise(pages[kGlobalMap], 1);
    {
        std::vector<std::uint32_t> used;
        for (std::uint32_t p = 0; p < kPageCount; ++p) used.push_back(p);
        DataPageWriter global(pages[kGlobalMap]);
        global.append(MapRows::inlineMap(0, used, true));
        global.append(Bytes(69, 0));
    }
    MapRows maps;
    pages[kObjectsTdef] = buildTableDefinitionPage(objectsTable(maps));
    pages[kAcesTdef] = buildTableDefinitionPage(acesTable(maps));
    pages[kQueriesTdef] = buildTableDefinitionPage(queriesTable(maps));
    pages[kRelationshipsTdef] = buildTableDefinitionPage(relationshipsTable(maps));
    pages[kSetupTdef] = buildTableDefinitionPage(userTable(
        maps, kSetupKey, {"SMTP", "Port", "Type", "Username", "Password", "FromEmail"}, {"SSL"}));
    std::vector<std::string> clientColumns = {"FullName", "Email"};
    clientColumns.insert(clientColumns.end(), moreClientColumns.begin(), moreClientColumns.end());
    pages[kClientsTdef] = buildTableDefinitionPage(userTable(maps, kClientsKey, clientColumns, {}));
    maps.write(pages[kMapsPage]);
    const std::pair<std::uint32_t, std::uint32_t> emptyLeaves[] = {
        {kQueriesByObject, kQueriesTdef},
        {kRelationshipsByName, kRelationshipsTdef},
        {kRelationshipsByObject, kRelationshipsTdef},
        {kRelationshipsByReferenced, kRelationshipsTdef},
        {kSetupKey, kSetupTdef},
        {kClientsKey, kClientsTdef}};
    for (const auto& [page, owner] : emptyLeaves) writeLeaf(pages[page], owner, {});
    DataPageWriter::initialise(pages[kObjectsData], kObjectsTdef);
    DataPageWriter::initialise(pages[kAcesData], kAcesTdef);

    // The rows are encoded from the definitions as a reader parses them, so the file is
    // written once without them, read back, then completed.
    std::string temp;
    FileHandle fd = createTemporary(path, temp);
    if (!fd.valid()) failErrno(path, "cannot create the new database");
    try {
        writePages(fd.get(), pages, temp);
        {
            PageFile file(temp, OpenMode::ReadOnly);
            writeCatalog(pages, file, created);
        }
        writePages(fd.get(), pages, temp);
        if (fileSystem().fchmod(fd.get(), 0644) != 0 || fileSystem().sync(fd.get()) != 0)
            failErrno(path, "cannot sync the new database");
        if (fileSystem().link(temp, path) != 0) {
            if (errno == EEXIST)
                throw Error(path, "the file already exists; it is not overwritten");
            failErrno(path, "cannot create the new database");
        }
    } catch (...) {
        fd.reset();
        fileSystem().unlink(temp);
        throw;
    }
    fd.reset();
    fileSystem().unlink(temp);
    if (fileSystem().syncFolder(folderOf(path)) != 0)
        failErrno(path, "cannot sync the folder of the new database");
}

}  // namespace jet
