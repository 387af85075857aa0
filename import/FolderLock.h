#pragma once

#include <cstdint>
#include <string>

// An exclusive lock on a folder, held while the object lives; another process
// or thread that locks the same folder waits for it. The folder itself is
// locked, so that no lock file is left in it.
class FolderLock {
public:
    // Throws std::runtime_error when the folder cannot be opened or locked.
    explicit FolderLock(const std::string& path);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    std::intptr_t lock;
};
