#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tessaly_db {

// One subcommand of tessaly-db: "tessaly-db <name> <args...>".
//
// Each command group lives in its own .cpp file and registers its commands with a
// file-level RegisterCommand object, e.g.
//   static tessaly_db::RegisterCommand tables{{"tables", "FILE", "list user tables",
//                                              &runTables}};
// run() gets the arguments after the command name. It returns the exit code, or throws:
// main prints any exception as one line on stderr and exits with 1.
struct Command {
    std::string name;
    std::string usage;    // arguments, e.g. "FILE TABLE"
    std::string summary;  // one line for the help text
    std::function<int(const std::vector<std::string>& args)> run;
};

// Thrown for wrong arguments; main prints the message and the command's usage, exit 2.
struct UsageError {
    std::string message;
};

class CommandRegistry {
public:
    static void add(Command command);
    static const std::vector<Command>& all();
    static const Command* find(const std::string& name);
};

struct RegisterCommand {
    explicit RegisterCommand(Command command) { CommandRegistry::add(std::move(command)); }
};

}  // namespace tessaly_db
