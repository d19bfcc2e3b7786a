#pragma once

#include <stdexcept>
#include <string>

namespace db {

// Every failure of the data-access layer: opening, statements, posts and deletes.
// what() is UTF-8 text meant for the operator.
class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace db
