#include "Command.h"

#include <algorithm>

namespace tessaly_db {

namespace {

// Function-local so that registrations from other files' static objects find it built.
std::vector<Command>& registry() {
    static std::vector<Command> commands;
    return commands;
}

}  // namespace

void CommandRegistry::add(Command command) {
    auto& commands = registry();
    commands.push_back(std::move(command));
    std::sort(commands.begin(), commands.end(),
              [](const Command& a, const Command& b) { return a.name < b.name; });
}

const std::vector<Command>& CommandRegistry::all() { return registry(); }

const Command* CommandRegistry::find(const std::string& name) {
    for (const Command& c : registry())
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace tessaly_db
