#include "WriteTestSupport.h"

#include "Oracles.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/jet/CheckDatabase.h"
#include "platform/jet/Database.h"

namespace jetwrite_test {

std::string rowsAsReadBy(const std::string& reader, const std::string& path,
                         const std::string& table, const std::vector<std::string>& columns) {
    if (reader == "mdb-json" && !testsupport::oracleReady(testsupport::Oracle::MdbJson)) return {};
    if (reader == "mdb-reader" && !testsupport::oracleReady(testsupport::Oracle::MdbReader))
        return {};
    std::string list;
    for (const std::string& c : columns) list += (list.empty() ? "" : ",") + c;
    const std::string command = "TESSALY_DB='" JETWRITE_TOOL "' python3 '" JETWRITE_TABLE_ROWS
                                "' " +
                                reader + " '" + path + "' '" + table + "' '" + list + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    std::array<char, 65536> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << reader << " failed on " << path << ": " << out;
    return out;
}

namespace {

// The first line where two canonical listings differ, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream left(a), right(b);
    std::string l, r;
    for (int line = 1;; ++line) {
        const bool moreLeft = static_cast<bool>(std::getline(left, l));
        const bool moreRight = static_cast<bool>(std::getline(right, r));
        if (!moreLeft && !moreRight) return "";
        if (l != r || moreLeft != moreRight)
            return "line " + std::to_string(line) +
                   ":\n  ours:  " + (moreLeft ? l.substr(0, 400) : "(none)") +
                   "\n  other: " + (moreRight ? r.substr(0, 400) : "(none)");
    }
}

}  // namespace

std::string expectReadersAgree(const std::string& path, const std::string& table,
                               const std::vector<std::string>& columns) {
    const std::string ours = rowsAsReadBy("ours", path, table, columns);
    for (const char* oracle : {"mdb-json", "mdb-reader"})
        EXPECT_EQ(firstDifference(ours, rowsAsReadBy(oracle, path, table, columns)), "")
            << oracle << " reads " << table << " of " << path << " differently";
    return ours;
}

std::string integrityProblems(const std::string& path) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    std::string joined;
    for (const std::string& p : jet::checkDatabase(*db)) joined += p + "\n";
    return joined;
}

TableRows readTable(const std::string& path, const std::string& table) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    TableRows rows;
    for (jet::Row& row : db->readRows(db->table(table))) {
        rows.ids.push_back(row.id);
        rows.values.push_back(std::move(row.values));
    }
    return rows;
}

jet::RowValues client(const std::string& fullName, const std::string& email) {
    return {jet::Value(), jet::Value(fullName), jet::Value(email)};
}

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace jetwrite_test
