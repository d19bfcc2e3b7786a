#include "startup/CommandLine.h"

#include <string_view>

namespace {

constexpr int kAnswered = 0;
constexpr int kWrongUsage = 2;

constexpr std::string_view kUsage =
    "Usage: tessaly [--help | --version]\n"
    "Sends one personalised e-mail to each client of a Microsoft Access (.mdb) database.\n"
    "Started without options it opens its main window; the database is the one named by\n"
    "DBPath in ORVESSA.ini: the user's own in XDG_CONFIG_HOME (default ~/.config) first,\n"
    "then the machine's in the first folder of XDG_CONFIG_DIRS (default /etc/xdg).\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "See tessaly(1), tessaly-send(1) and tessaly-db(1).\n";

bool isOption(std::string_view argument) { return argument.size() > 1 && argument.front() == '-'; }

}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            out << kUsage;
            return kAnswered;
        }
        if (argument == "--version") {
            out << "tessaly " TESSALY_VERSION "\n";
            return kAnswered;
        }
        if (isOption(argument)) {
            err << "tessaly: unknown option '" << argument << "'\n"
                << "Try 'tessaly --help' for more information.\n";
            return kWrongUsage;
        }
    }
    return std::nullopt;
}
