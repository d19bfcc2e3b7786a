#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/jet/Value.h"

namespace tessaly_db {

// One result column as the JSON writer needs it: the key and the Jet column type code
// (it decides how a value prints: Date/Time, Currency, GUID text, binary as base64).
struct JsonColumn {
    std::string name;
    std::uint8_t typeCode = 0;
};

// Appends one row as one JSON object and a newline to out:
//   keys in column order; integers and floats as JSON numbers (non-finite floats as null);
//   text as JSON strings (UTF-8, control characters escaped); null as null; Boolean as
//   true/false; Numeric as a number (exact decimal text); Date/Time as
//   "YYYY-MM-DD HH:MM:SS"; Currency as a number with four decimals; Binary/OLE (and unknown
//   types) as base64 strings.
void appendJsonRow(std::string& out, const std::vector<JsonColumn>& columns,
                   const std::vector<jet::Value>& values);

// The same for many rows of one result: the keys are encoded once.
class JsonRowWriter {
public:
    explicit JsonRowWriter(std::vector<JsonColumn> columns);
    void append(std::string& out, const std::vector<jet::Value>& values) const;

private:
    std::vector<JsonColumn> columns_;
    std::vector<std::string> prefixes_;  // `{"key":` for the first column, `,"key":` after
};

// Helpers also used by other printers.
void appendJsonString(std::string& out, const std::string& utf8);
std::string base64(const std::vector<std::uint8_t>& bytes);

// Writes printed rows to standard output; throws std::runtime_error when that fails (a full
// disk, a closed pipe), so that the command ends with an error instead of a cut-off listing.
void writeOut(const std::string& text);

}  // namespace tessaly_db
