#include "platform/db/DbTexts.h"

namespace db {

namespace {

constexpr const char* kKeptPatterns[] = {
    kCannotOpen,  kCannotWrite,  kCannotRead,    kNotSaved,     kNotDeleted,
    kTextTooLong, kOutOfRange,   kClosedDataset, kEmptyDataset, kNoNumbers,
    kNoSuchTable, kNoSuchRecord, kSyntaxError,
};

}  // namespace

std::span<const char* const> keptPatterns() { return kKeptPatterns; }

}  // namespace db
