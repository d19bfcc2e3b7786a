#include "Oracles.h"

#include <gtest/gtest.h>
#include <QStandardPaths>
#include <QString>
#include <filesystem>

namespace testsupport {

namespace {

bool onPath(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

}  // namespace

std::filesystem::path oraclesFolder() { return TESSALY_ORACLES_DIR; }

std::string oracleMissing(Oracle oracle) {
    switch (oracle) {
    case Oracle::MdbJson:
        if (onPath("mdb-json")) return {};
        return "mdb-json is not installed (Debian's mdbtools; scripts/install-deps)";
    case Oracle::MdbReader:
        if (onPath("node") && std::filesystem::exists(oraclesFolder() / "node_modules/mdb-reader"))
            return {};
        return "mdb-reader is not installed (node and npm ci in tests/oracles; "
               "scripts/install-deps)";
    }
    return "unknown oracle";
}

bool oracleReady(Oracle oracle) {
    const std::string missing = oracleMissing(oracle);
    if (missing.empty()) return true;
    ADD_FAILURE() << missing;
    return false;
}

}  // namespace testsupport
