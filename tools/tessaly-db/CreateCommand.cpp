// create: a new empty database with the program's tables.

#include "Command.h"
#include "platform/jet/CreateDatabase.h"

namespace tessaly_db {

namespace {

int runCreate(const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError{"expects one argument"};
    jet::createDatabase(args[0]);
    return 0;
}

RegisterCommand createCommand{
    {"create", "FILE", "write a new empty database with tblSetup and tblClients (never overwrites)",
     &runCreate}};

}  // namespace

}  // namespace tessaly_db
