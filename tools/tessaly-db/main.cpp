// tessaly-db: command-line access to Access (.mdb) files through the Tessaly Jet engine.
// Usage: tessaly-db COMMAND ARGS...; the commands are registered by the *Commands.cpp files.
// Exit codes: 0 success, 1 failure (one line on stderr), 2 wrong usage.

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "Command.h"
#include "common/VisibleText.h"

namespace {

void printHelp(std::ostream& out) {
    out << "usage: tessaly-db COMMAND ARGS...\n       tessaly-db --help | --version\ncommands:\n";
    for (const auto& c : tessaly_db::CommandRegistry::all())
        out << "  " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
}

// One line with every control character shown as \xNN: a message may quote a path, a table
// name or a statement from outside, and a line break would break "one line on stderr".
std::string oneLine(const std::string& text) { return VisibleText(std::string_view(text)); }

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    if (argc < 2) {
        printHelp(std::cerr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        printHelp(std::cout);
        return 0;
    }
    if (name == "--version") {
        std::cout << "tessaly-db " TESSALY_VERSION "\n";
        return 0;
    }
    const tessaly_db::Command* command = tessaly_db::CommandRegistry::find(name);
    if (!command) {
        std::cerr << "tessaly-db: unknown command " << oneLine(name) << " (try tessaly-db help)\n";
        return 2;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        const int code = command->run(args);
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "tessaly-db: cannot write the output\n";
            return 1;
        }
        return code;
    } catch (const tessaly_db::UsageError& e) {
        std::cerr << "tessaly-db " << name << ": " << oneLine(e.message) << " (usage: tessaly-db "
                  << name << " " << command->usage << ")\n";
        return 2;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "tessaly-db " << name << ": " << oneLine(e.what()) << "\n";
        return 1;
    }
}
