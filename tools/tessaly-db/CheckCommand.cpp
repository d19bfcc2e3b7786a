// check: the integrity of a whole database file.

#include <cstdio>

#include "Command.h"
#include "common/VisibleText.h"
#include "platform/jet/CheckDatabase.h"
#include "platform/jet/Database.h"

namespace tessaly_db {

namespace {

// Prints each problem on one line; exit status 0 when there is none, 1 otherwise.
int runCheck(const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError{"expects one argument"};
    auto db = jet::Database::open(args[0], jet::OpenMode::ReadOnly);
    const std::vector<std::string> problems = jet::checkDatabase(*db);
    for (const std::string& p : problems)
        std::printf("%s\n", VisibleText(std::string_view(p)).c_str());
    if (problems.empty()) std::printf("ok\n");
    return problems.empty() ? 0 : 1;
}

RegisterCommand checkCommand{
    {"check", "FILE", "check the file's pages, usage maps, counts and indexes", &runCheck}};

}  // namespace

}  // namespace tessaly_db
