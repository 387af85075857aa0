#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The fuzz input as a file the program opens by name, as it opens a pool or a
// needs-work list. It lives in memory and is rewritten for every input.
class FuzzFile {
public:
    FuzzFile();
    ~FuzzFile();
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    // Replaces the whole content of the file.
    void Set(const std::uint8_t* data, std::size_t size);
    const std::string& Path() const { return path; }

private:
    int fd;
    std::string path;
};

// Stops the run with a message when a property of the program's result fails:
// libFuzzer then keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            FuzzCheckFailed(#condition, __FILE__, __LINE__);                                       \
    } while (false)

[[noreturn]] void FuzzCheckFailed(const char* condition, const char* file, int line);
