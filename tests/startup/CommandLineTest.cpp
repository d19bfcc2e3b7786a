/*
 * Runs AnswerCommandLine over a table of argument lists and checks the returned status and the
 * start of what went to each stream. A helper adds a program name and hands in string streams, so
 * the output can be compared as text. A status is the exit code of a command line that was
 * answered; no status means the program should start.
 */
#include "startup/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Answer {
    std::optional<int> status;
    std::string out;
    std::string err;
};

Answer answer(std::vector<const char*> arguments) {
    // Takes the place of argv[0]: the row for -h arrives as argc 2, and the empty row still as
    // argc 1.
    arguments.insert(arguments.begin(), "tessaly");
    std::ostringstream out;
    std::ostringstream err;
    const std::optional<int> status =
        AnswerCommandLine(static_cast<int>(arguments.size()), arguments.data(), out, err);
    return {status, out.str(), err.str()};
}

TEST(CommandLine, AnswersHelpVersionAndUnknownOptionsAndStartsOtherwise) {
    const struct {
        std::vector<const char*> arguments;
        std::optional<int> status;
        const char* out;  // the start of what goes to stdout
        const char* err;  // the start of what goes to stderr
    } cases[] = {
        {{}, std::nullopt, "", ""},
        {{"ignored", "words", "-"}, std::nullopt, "", ""},
        {{"--help"}, 0, "Usage: tessaly [--help | --version]\n", ""},
        {{"-h"}, 0, "Usage: tessaly [--help | --version]\n", ""},
        {{"--version"}, 0, "tessaly " TESSALY_VERSION "\n", ""},
        {{"word", "--version", "--help"}, 0, "tessaly " TESSALY_VERSION "\n", ""},
        {{"--verbose"}, 2, "", "tessaly: unknown option '--verbose'\nTry 'tessaly --help'"},
        {{"-platform", "offscreen"}, 2, "", "tessaly: unknown option '-platform'\n"},
        {{"--bad", "--help"}, 2, "", "tessaly: unknown option '--bad'\n"},
    };
    for (const auto& c : cases) {
        const Answer got = answer(c.arguments);
        const std::string label = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(got.status, c.status) << label;
        // rfind from position 0 can match only at the start, so this compares prefixes. An empty
        // prefix matches any text, which is why the check on both streams follows.
        EXPECT_EQ(got.out.rfind(c.out, 0), 0u) << label << ": " << got.out;
        EXPECT_EQ(got.err.rfind(c.err, 0), 0u) << label << ": " << got.err;
        EXPECT_TRUE(got.out.empty() || got.err.empty()) << label;
        if (!c.status) {
            EXPECT_EQ(got.out + got.err, "") << label << ": a start prints nothing";
        }
    }
}

}  // namespace
