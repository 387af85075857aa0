// Feeds arbitrary bytes to the program as the importer's report, in pieces
// of sizes the input chooses, and checks that what is kept stays bounded and
// is the same however the pipe cut the report.

#include "FuzzFile.h"
#include "ImportReport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte is the size of the pieces; the rest is the report.
    const std::size_t piece = data[0] % 64 + 1;
    const char* report = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    ImportReport whole;
    whole.Take(report, length);
    whole.End();
    ImportReport pieces;
    for (std::size_t at = 0; at < length; at += piece)
        pieces.Take(report + at, std::min(piece, length - at));
    pieces.End();

    FUZZ_CHECK(whole.warnings.size() <= ImportReport::kMostWarnings);
    FUZZ_CHECK(static_cast<long long>(whole.warnings.size()) <= whole.warnings_given);
    FUZZ_CHECK(whole.pages_read <= whole.pages);
    FUZZ_CHECK(whole.Done() >= 0 && whole.Done() <= 1);
    FUZZ_CHECK(whole.pool.size() < ImportReport::kLongestLine);
    FUZZ_CHECK(whole.error.size() < ImportReport::kLongestLine);
    for (const std::string& warning : whole.warnings)
        FUZZ_CHECK(warning.size() < ImportReport::kLongestLine);
    FUZZ_CHECK(!(whole.Succeeded() && !whole.error.empty()));

    FUZZ_CHECK(pieces.pool == whole.pool && pieces.error == whole.error);
    FUZZ_CHECK(pieces.folder == whole.folder && pieces.questions == whole.questions);
    FUZZ_CHECK(pieces.pages == whole.pages && pieces.pages_read == whole.pages_read);
    FUZZ_CHECK(pieces.warnings == whole.warnings && pieces.warnings_given == whole.warnings_given);
    return 0;
}
