#include "TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>
#ifdef _WIN32
#include <random>
#else
#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

#ifdef _WIN32
// Windows has no mkdtemp: a random name, made only if no one has it yet.
// Paths are written with "/" as everywhere in the tests, in UTF-8.
TempDir::TempDir() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / ("zorvane-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            dir = candidate.generic_u8string(); // std::string in C++17
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}
#else
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvane-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot make a scratch folder");
    dir = buffer.data();
}
#endif

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::u8path(dir), ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
    const std::string path = dir + "/" + name;
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary);
    out << content;
    return path;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::u8path(path));
}

#ifdef _WIN32
// Windows has no root whose rights ignore the files' own.
AsUnprivilegedUser::AsUnprivilegedUser() : active(true) {}
AsUnprivilegedUser::~AsUnprivilegedUser() = default;
#else
AsUnprivilegedUser::AsUnprivilegedUser() {
    if (geteuid() != 0) {
        active = true;
        return;
    }
    // The saved ids stay root, which is what allows the way back.
    const uid_t nobody = 65534;
    groups.resize(static_cast<std::size_t>(getgroups(0, nullptr)));
    if (getgroups(static_cast<int>(groups.size()), groups.data()) < 0 || setgroups(0, nullptr) != 0)
        return;
    if (setresgid(nobody, nobody, 0) != 0 || setresuid(nobody, nobody, 0) != 0) {
        setresgid(0, 0, 0);
        setgroups(groups.size(), groups.data());
        return;
    }
    active = switched = true;
    // A change of user makes the process undumpable, which gives /proc/self to
    // root; the process keeps its own files there, as a program started by
    // the user has them.
    prctl(PR_SET_DUMPABLE, 1);
}

AsUnprivilegedUser::~AsUnprivilegedUser() {
    if (!switched)
        return;
    if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0 ||
        setgroups(groups.size(), groups.data()) != 0)
        std::abort(); // every later test would run with the wrong rights
    prctl(PR_SET_DUMPABLE, 1);
}
#endif
