/*
 * Keeps fuzz input in an anonymous in-memory file, which code that opens files by name can read
 * through the /proc path it builds. Set replaces the file's contents with each new input, and any
 * failing system call aborts.
 */
#include "FuzzFile.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

FuzzFile::FuzzFile() : fd(memfd_create("fuzz-input", 0)) {
    if (fd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    path = "/proc/self/fd/" + std::to_string(fd);
}

FuzzFile::~FuzzFile() {
    close(fd);
}

void FuzzFile::Set(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(fd, 0) != 0) {
        std::perror("ftruncate");
        std::abort();
    }
    std::size_t done = 0;
    while (done < size) {
        // Writes at explicit offsets and loops, because one pwrite may write fewer bytes than
        // asked.
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) {
            std::perror("pwrite");
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
}

void FuzzCheckFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}
