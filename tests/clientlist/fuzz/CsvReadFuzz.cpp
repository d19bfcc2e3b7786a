// libFuzzer target: any bytes as a list, read in any encoding with any delimiter, give
// records or problems, never a crash, a hang or a read outside a buffer; and the records
// read, written back and read again are the same records (a round trip through the writer,
// its formula guard and its quoting). The reader keeps no state between lists, so the
// process's memory stays flat however many lists it reads (-rss_limit_mb watches that).
//
// Build (clang only) and run for 60 seconds:
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTESSALY_FUZZ=ON
//   cmake --build build-fuzz --target csv_read_fuzz
//   build-fuzz/tests/clientlist/csv_read_fuzz -max_total_time=60 -max_len=65536 \
//       -rss_limit_mb=256
// or `ctest -L fuzz` in that build folder.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/CsvText.h"

namespace {

constexpr std::size_t kMaxRecord = 4096;

std::vector<CsvRecord> readAll(std::string_view bytes, CsvEncoding encoding, char delimiter,
                               std::size_t maxRecord) {
    CsvReader reader(
        [&bytes](char* buffer, std::size_t capacity) {
            // Small, uneven pieces: every split of a sequence or a line break is met.
            const std::size_t n = std::min({capacity, bytes.size(), std::size_t{7}});
            std::copy_n(bytes.data(), n, buffer);
            bytes.remove_prefix(n);
            return n;
        },
        encoding, delimiter, maxRecord);
    std::vector<CsvRecord> records;
    for (CsvRecord record; reader.next(record);) records.push_back(record);
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const CsvEncoding encodings[] = {CsvEncoding::Utf8, CsvEncoding::Utf16LE, CsvEncoding::Utf16BE,
                                     CsvEncoding::Windows1252};
    const char delimiters[] = {',', ';', '\t'};
    const CsvEncoding encoding = encodings[data[0] % 4];
    const char delimiter = delimiters[(data[0] / 4) % 3];
    const std::string_view list(reinterpret_cast<const char*>(data) + 1, size - 1);

    CsvEncodingDetector detector;
    detector.feed(list);
    (void)detector.encoding();

    const std::vector<CsvRecord> first = readAll(list, encoding, delimiter, kMaxRecord);
    std::string written(kUtf8ByteOrderMark);
    std::vector<const CsvRecord*> kept;
    for (const CsvRecord& record : first) {
        if (record.problem != CsvProblem::None) continue;
        appendCsvRecord(written, record.fields);
        kept.push_back(&record);
    }
    // Quoting and guards make a record longer: no limit on the second reading.
    const std::vector<CsvRecord> again =
        readAll(written, CsvEncoding::Utf8, ',', written.size() + 1);
    if (again.size() != kept.size()) __builtin_trap();
    for (std::size_t i = 0; i < again.size(); ++i) {
        if (again[i].problem != CsvProblem::None) __builtin_trap();
        if (again[i].fields.size() != kept[i]->fields.size()) __builtin_trap();
        for (std::size_t f = 0; f < again[i].fields.size(); ++f)
            if (unguardCsvField(again[i].fields[f]) != kept[i]->fields[f]) __builtin_trap();
    }
    return 0;
}
