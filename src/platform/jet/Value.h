#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace jet {

using Bytes = std::vector<std::uint8_t>;

// One column value of a row, as the engine hands it out and takes it in.
//
// Representation by column type:
//   null                       -> Null
//   Boolean                    -> bool
//   Byte, Integer, Long        -> int64_t
//   Currency                   -> int64_t, in ten-thousandths of the unit (12.34 -> 123400);
//                                 the column type tells it apart from a plain integer
//   Single, Double             -> double
//   DateTime                   -> double, days since 1899-12-30 (fraction = time of day);
//                                 formatDateTime() gives "YYYY-MM-DD HH:MM:SS"
//   Text, Memo                 -> std::string, UTF-8
//   GUID                       -> std::string "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
//   Numeric                    -> std::string, decimal text ("-123.4500")
//   Binary, OLE, unknown types -> Bytes (raw)
class Value {
public:
    struct Null {
        friend bool operator==(Null, Null) { return true; }
    };
    using Data = std::variant<Null, bool, std::int64_t, double, std::string, Bytes>;

    Value() = default;
    Value(Null) {}
    Value(bool v) : data_(v) {}
    Value(std::int64_t v) : data_(v) {}
    Value(int v) : data_(std::int64_t{v}) {}
    Value(double v) : data_(v) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(Bytes v) : data_(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<Null>(data_); }
    bool isBool() const { return std::holds_alternative<bool>(data_); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(data_); }
    bool isDouble() const { return std::holds_alternative<double>(data_); }
    bool isText() const { return std::holds_alternative<std::string>(data_); }
    bool isBytes() const { return std::holds_alternative<Bytes>(data_); }

    // Accessors; calling one for another alternative throws std::bad_variant_access.
    bool asBool() const { return std::get<bool>(data_); }
    std::int64_t asInt() const { return std::get<std::int64_t>(data_); }
    double asDouble() const { return std::get<double>(data_); }
    const std::string& asText() const { return std::get<std::string>(data_); }
    const Bytes& asBytes() const { return std::get<Bytes>(data_); }

    const Data& data() const { return data_; }
    Data& data() { return data_; }

    friend bool operator==(const Value&, const Value&) = default;

private:
    Data data_;
};

// "YYYY-MM-DD HH:MM:SS" for an OLE date (days since 1899-12-30, negative days count
// backwards with the time of day still positive, as Access stores them). Rounds to the
// nearest second. Throws nothing; out-of-range values (beyond year 1..9999) give "".
std::string formatDateTime(double oleDate);

// Inverse of formatDateTime for "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD"; false when the text
// is not such a date.
bool parseDateTime(const std::string& text, double& oleDate);

// Currency in ten-thousandths as decimal text with four decimals ("-12.3400").
std::string formatCurrency(std::int64_t tenThousandths);

}  // namespace jet
