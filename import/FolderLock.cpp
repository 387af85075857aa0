#include "FolderLock.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include "PlatformFiles.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#ifdef _WIN32

// Windows locks no folders; a mutex named after the folder's full path takes
// the lock's place and leaves nothing in the folder. The system lets go of it
// when the process ends.
FolderLock::FolderLock(const std::string& path) : handle(nullptr) {
    std::wstring full(32768, L'\0');
    const DWORD length = GetFullPathNameW(PlatformFiles::Wide(path).c_str(),
                                          static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (length == 0 || length >= full.size())
        throw std::runtime_error("cannot lock " + path + ": " + std::strerror(ENOENT));
    full.resize(length);
    CharLowerBuffW(&full[0], length);
    std::replace(full.begin(), full.end(), L'/', L'\\');
    const std::wstring name =
        L"Local\\Zorvane-folder-" + std::to_wstring(std::hash<std::wstring>()(full));
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex)
        throw std::runtime_error("cannot lock " + path + ": " + std::strerror(EACCES));
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        throw std::runtime_error("cannot lock " + path + ": " + std::strerror(EACCES));
    }
    handle = mutex;
}

FolderLock::~FolderLock() {
    ReleaseMutex(static_cast<HANDLE>(handle));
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
