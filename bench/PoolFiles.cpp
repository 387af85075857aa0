/*
 * Makes a scratch folder with mkdtemp, which the destructor removes with everything in it, errors
 * ignored. The constructor first converts the published Extra pool with its own Python converter.
 * If the tool or source is missing, or the conversion fails, it writes a generated pool of one
 * copy instead, and `published` records which. Generated(copies) writes a file on its first
 * request and returns the same path afterwards.
 */
#include "PoolFiles.h"

#include "PoolGenerator.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    // The check covers both an open that failed and a write that failed.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Converts the published Extra pool with the converter that comes with it.
bool ConvertPublished(const std::string& out) {
    const std::string pools = ZORVANE_SHARED_POOLS;
    const std::string tool = pools + "/tools/to_program_format.py";
    const std::string source = pools + "/extra-2024-2028.txt";
    if (!std::filesystem::exists(tool) || !std::filesystem::exists(source))
        return false;
    // Success needs both a zero exit status and the output file to exist.
    const std::string command = "python3 '" + tool + "' '" + source + "' '" + out +
                                "' Extra 2024 2024-07-01 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(out);
}

} // namespace

PoolFiles::PoolFiles() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zorvane-bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, null-terminated copy
    // of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot make a scratch folder");
    dir = buffer.data();

    largest = dir + "/Extra.txt";
    published = ConvertPublished(largest);
    if (!published)
        WriteFile(largest, GeneratePool(1));
}

PoolFiles::~PoolFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string PoolFiles::Generated(int copies) const {
    // For example, Generated(4) gives generated-x4.txt.
    const std::string path = dir + "/generated-x" + std::to_string(copies) + ".txt";
    if (!std::filesystem::exists(path))
        WriteFile(path, GeneratePool(copies));
    return path;
}

std::size_t FileSize(const std::string& path) {
    // This overload of std::filesystem::file_size throws if the size cannot be read.
    return static_cast<std::size_t>(std::filesystem::file_size(path));
}
