#include "FolderLock.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include "PlatformFiles.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#ifdef _WIN32

// Windows locks byte ranges of files; a handle on the folder itself, opened
// with backup semantics, takes the lock as a file would.
FolderLock::FolderLock(const std::string& path) : handle(nullptr) {
    HANDLE folder = CreateFileW(PlatformFiles::Wide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot lock " + path + ": " + std::strerror(ENOENT));
    OVERLAPPED whole{};
    if (!LockFileEx(folder, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        // A folder that takes no lock is used unlocked, as one import at a time.
        if (GetLastError() != ERROR_INVALID_FUNCTION) {
            CloseHandle(folder);
            throw std::runtime_error("cannot lock " + path + ": " + std::strerror(EACCES));
        }
    }
    handle = folder;
}

// Closing lets go of the lock.
FolderLock::~FolderLock() {
    CloseHandle(static_cast<HANDLE>(handle));
}

#else

FolderLock::FolderLock(const std::string& path)
    : fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd < 0)
        throw std::runtime_error("cannot lock " + path + ": " + std::strerror(errno));
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            close(fd);
            throw std::runtime_error("cannot lock " + path + ": " + std::strerror(error));
        }
    }
}

// Closing lets go of the lock.
FolderLock::~FolderLock() {
    close(fd);
}

#endif
