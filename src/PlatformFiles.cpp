#include "PlatformFiles.h"

#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace PlatformFiles {

std::wstring Wide(const std::string& name) {
    if (name.empty())
        return std::wstring();
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(),
                        length);
    return wide;
}

std::string Narrow(const std::wstring& name) {
    if (name.empty())
        return std::string();
    const int length = WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
}

std::filesystem::path Path(const std::string& name) {
    return std::filesystem::path(Wide(name));
}

int GetStatus(const std::string& name, Status& status) {
    // The C library finds no folder by a name that ends in a separator,
    // except a drive's root.
    std::wstring wide = Wide(name);
    while (wide.size() > 1 && (wide.back() == L'/' || wide.back() == L'\\') &&
           !(wide.size() == 3 && wide[1] == L':'))
        wide.pop_back();
    return _wstat64(wide.c_str(), &status);
}

namespace {

// The few system errors a user can act on, as the C library names them.
void SetErrnoFromSystem() {
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        errno = EACCES;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        errno = EEXIST;
        break;
    default:
        errno = EIO;
    }
}

} // namespace

int Access(const std::string& name, int mode) {
    // Windows knows no search permission on folders: X_OK is not asked.
    if (_waccess(Wide(name).c_str(), mode & ~X_OK) != 0)
        return -1;
    // Nor does a folder's read-only attribute say whether this user may add
    // files to it (Program Files has none, yet only administrators may
    // write there): a file is made there and removed to find out.
    Status status;
    if ((mode & W_OK) && GetStatus(name, status) == 0 && S_ISDIR(status.st_mode)) {
        std::wstring probe = Wide(name);
        if (!probe.empty() && probe.back() != L'\\' && probe.back() != L'/')
            probe += L'\\';
        probe += L".zorvane-write-test-" + std::to_wstring(GetCurrentProcessId());
        const HANDLE file =
            CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            SetErrnoFromSystem();
            return -1;
        }
        CloseHandle(file);
    }
    return 0;
}

bool WriteNew(const std::string& name, const std::string& content) {
    const int fd = _wopen(Wide(name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    bool written = true;
    while (written && done < content.size()) {
        const std::size_t chunk = std::min<std::size_t>(content.size() - done, 1 << 20);
        const int got = _write(fd, content.data() + done, static_cast<unsigned>(chunk));
        written = got > 0;
        if (written)
            done += static_cast<std::size_t>(got);
    }
    written = written && _commit(fd) == 0;
    const int error = errno;
    if (_close(fd) != 0 && written)
        return false;
    errno = error;
    return written;
}

bool MoveOver(const std::string& from, const std::string& to) {
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    SetErrnoFromSystem();
    return false;
}

bool Remove(const std::string& name) {
    return _wunlink(Wide(name).c_str()) == 0;
}

bool MakeFolder(const std::string& name) {
    return _wmkdir(Wide(name).c_str()) == 0;
}

bool RemoveFolder(const std::string& name) {
    return _wrmdir(Wide(name).c_str()) == 0;
}

std::string FreeNameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.find_last_of("/\\");
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = path.substr(folder.size());
    for (;;) {
        const std::string name = folder + "." + base + "." + std::to_string(GetCurrentProcessId()) +
                                 "-" + std::to_string(counter++);
        Status status;
        if (GetStatus(name, status) != 0)
            return name;
    }
}

std::string Replace(const std::string& path, const std::string& content) {
    const std::string temporary = FreeNameBeside(path);
    if (!WriteNew(temporary, content) || !MoveOver(temporary, path)) {
        const int error = errno;
        Remove(temporary);
        return std::strerror(error);
    }
    return std::string();
}

} // namespace PlatformFiles

#else

#include <unistd.h>

namespace PlatformFiles {

std::filesystem::path Path(const std::string& name) {
    return std::filesystem::path(name);
}

int GetStatus(const std::string& name, Status& status) {
    return stat(name.c_str(), &status);
}

int Access(const std::string& name, int mode) {
    return access(name.c_str(), mode);
}

} // namespace PlatformFiles

#endif
