#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/jet/Value.h"

namespace tessaly_db {

// Reads one flat JSON object ({"FullName": "Ann", "SSL": 1, "Port": null}) into its
// members in order: strings become text, whole numbers integers, other numbers doubles,
// true/false booleans, null Null. Nested objects and arrays are refused. Throws
// std::runtime_error naming the position of the first error.
std::vector<std::pair<std::string, jet::Value>> readJsonObject(const std::string& text);

}  // namespace tessaly_db
