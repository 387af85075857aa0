// Feeds arbitrary bytes to the PDF reader of zorvane-import, as the import of
// a PDF publication does, then runs the pool's text and pictures through the
// rest of the import: every failure must be a one-line error.

#include "DataFolders.h"
#include "FigureImages.h"
#include "FuzzFile.h"
#include "PdfReader.h"
#include "PoolTextParser.h"

#include <wx/init.h>

#include <stdexcept>

namespace {

void CheckOneLine(const std::string& message) {
    FUZZ_CHECK(!message.empty());
    FUZZ_CHECK(message.find('\n') == std::string::npos);
}

} // namespace

// A PDF may rightly hold pictures of many megabytes, which the sanitizer would
// keep in quarantine after each input; keep less, and give memory back sooner,
// so that the fuzzer stays far from its memory limit.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=32:allocator_release_to_os_interval_ms=1000";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static wxInitializer toolkit; // the image classes need it; no display is used
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    PoolDocument document;
    try {
        document = PdfReader::ReadInThisProcess(bytes);
    } catch (const std::runtime_error& error) {
        CheckOneLine(error.what());
        return 0;
    }
    for (const PoolDocument::Picture& picture : document.pictures) {
        FUZZ_CHECK(picture.line <= document.lines.size());
        FUZZ_CHECK(picture.data.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0);
    }
    for (const std::string& line : document.lines)
        FUZZ_CHECK(line.find('\n') == std::string::npos);
    try {
        const PublishedPool pool = PoolTextParser().ParsePool(document.lines);
        // Converted by the zorvane-import built beside the fuzzer, as in the program.
        static const std::string importer = DataFolders::Importer(DataFolders::ExecutableDir());
        const FigureImages figures(document, pool, importer);
        for (const std::string& problem : figures.Problems())
            CheckOneLine(problem);
    } catch (const std::runtime_error& error) {
        CheckOneLine(error.what());
    }
    return 0;
}
