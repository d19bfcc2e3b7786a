// Opens FILE and reads every row of TABLE in-process, ROUNDS times; prints the row count and
// the best time in milliseconds: "rows=N best_ms=X".
// Usage: jet_read_scan FILE TABLE [ROUNDS]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/jet/Database.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: jet_read_scan FILE TABLE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    try {
        double best = 1e300;
        std::size_t rows = 0;
        for (int round = 0; round < rounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            auto db = jet::Database::open(argv[1], jet::OpenMode::ReadOnly);
            rows = db->readRows(db->table(argv[2])).size();
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        std::printf("rows=%zu best_ms=%.2f\n", rows, best);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jet_read_scan: %s\n", e.what());
        return 1;
    }
}
