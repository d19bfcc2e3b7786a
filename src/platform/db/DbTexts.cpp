#include "platform/db/DbTexts.h"

namespace db {

namespace {

constexpr const char* kKeptPatterns[] = {
    kCannotOpen,  kCannotWrite,  kCannotRead,   kNotSaved,      kNotDeleted,
    kTextTooLong, kNotAnInteger, kOutOfRange,   kClosedDataset, kEmptyDataset,
    kNoNumbers,   kNoSuchTable,  kNoSuchRecord, kSyntaxError,
};

}  // namespace

std::span<const char* const> keptPatterns() { return kKeptPatterns; }

}  // namespace db
