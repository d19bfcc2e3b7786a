// instance_probe NAME WINDOW MAX [hold|release]
// Starts in the instance record NAME with the given window token and limit and prints
// "<outcome> <window> <runCount>" (outcome: created, admitted, refused). With "hold" it keeps
// the record until its standard input ends, then releases it; with "release" it releases at
// once. Exit status 0, or 2 when the record could not be used.
#include "platform/os/InstanceRecord.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: instance_probe NAME WINDOW MAX hold|release\n");
        return 2;
    }
    try {
        os::InstanceRecord record(argv[1]);
        const auto result = record.start(std::atoi(argv[2]), std::atoi(argv[3]));
        const char* outcome = result.outcome == os::InstanceRecord::Outcome::Created    ? "created"
                              : result.outcome == os::InstanceRecord::Outcome::Admitted ? "admitted"
                                                                                        : "refused";
        std::printf("%s %d %d\n", outcome, result.values.windowHandle, result.values.runCount);
        std::fflush(stdout);
        if (std::strcmp(argv[4], "hold") == 0) {
            char buffer[64];
            while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {}
        }
        record.release();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "instance_probe: %s\n", e.what());
        return 2;
    }
}
