#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The Access files the tests read and copy: files made by Access and by other programs,
// damaged ones among them (tests/jet/data; README.md there says where each comes from).
std::filesystem::path fixtureFolder();
std::filesystem::path fixturePath(const std::string& name);
// Every .mdb file of the folder, sorted by name.
std::vector<std::filesystem::path> allFixtures();

}  // namespace testsupport
