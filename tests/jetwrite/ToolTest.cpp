// The writing commands of tessaly-db, end to end on a new database.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "WriteTestSupport.h"

namespace jetwrite_test {
namespace {

struct ToolRun {
    int status = 0;
    std::string output;  // stdout and stderr
};

// The shell feeds input to the tool through printf '%s', so backslashes and percent signs in the
// JSON arrive unchanged. The input sits between single quotes and must hold none itself; arguments
// are pasted as they are, so the caller quotes them. The pipeline's status is that of its last
// command, the tool.
ToolRun tool(const std::string& arguments, const std::string& input = "") {
    const std::string command =
        "printf '%s' '" + input + "' | '" JETWRITE_TOOL "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ToolRun run;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // An ending without an exit code becomes -1, which no step expects.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Tool, CreateInsertUpdateDeletePopulateCheck) {
    TempFolder folder;
    const std::string db = "'" + folder.file("tool.mdb").string() + "'";
    struct Step {
        std::string arguments, input;
        int status;
        std::string output;  // expected output, or a part of it for failures
    };
    // The steps share one database and depend on their order: Ann gets ID 1 and Bob ID 2, which
    // the later update and delete rely on.
    const Step steps[] = {
        {"create " + db, "", 0, ""},
        {"create " + db, "", 1, "already exists"},
        {"insert " + db + " tblClients",
         "{\"FullName\":\"Ann\",\"Email\":\"ann@x.org\"}\n{\"FullName\":\"Bob\"}\n", 0, "1\n2\n"},
        {"insert " + db + " tblSetup", "{\"SMTP\":\"mail.x.org\",\"Port\":25,\"SSL\":\"1\"}\n", 0,
         "1\n"},
        {"update " + db + " tblClients FullName Bob '{\"Email\":\"bob@x.org\"}'", "", 0, "1\n"},
        {"update " + db + " tblClients ID 1 '{\"Nope\":1}'", "", 1, "has no column Nope"},
        {"delete " + db + " tblClients ID 1", "", 0, "1\n"},
        {"populate " + db + " 500", "", 0, ""},
        {"check " + db, "", 0, "ok\n"},
    };
    for (const Step& step : steps) {
        const ToolRun run = tool(step.arguments, step.input);
        EXPECT_EQ(run.status, step.status) << step.arguments << ": " << run.output;
        // Success must print exactly the expected text; a failure needs to contain it, so the rest
        // of the message may vary.
        if (step.status == 0)
            EXPECT_EQ(run.output, step.output) << step.arguments;
        else
            EXPECT_NE(run.output.find(step.output), std::string::npos)
                << step.arguments << ": " << run.output;
    }
    const TableRows clients = readTable(folder.file("tool.mdb"), "tblClients");
    // Ann is deleted, so Bob and the 500 populated rows make 501.
    ASSERT_EQ(clients.values.size(), 501u);
    EXPECT_EQ(clients.values[0],
              (jet::RowValues{jet::Value(2), jet::Value("Bob"), jet::Value("bob@x.org")}));
    // Bob holds index 0, so index 500 is the last populated row; its name carries 501, not 500.
    EXPECT_EQ(clients.values[500][1], jet::Value("Client 000501"));
    expectReadersAgree(folder.file("tool.mdb"), "tblSetup");
}

}  // namespace
}  // namespace jetwrite_test
