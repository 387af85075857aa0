#include "PlatformFiles.h"

// Windows: wide-character file names, handles, Job objects.

#include <windows.h>

#include <shellapi.h>

#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <io.h>
#include <stdexcept>
#include <thread>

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

std::string Name(const std::filesystem::path& path) {
    return Narrow(path.wstring());
}

int GetStatus(const std::string& name, Status& status) {
    // The C library finds no folder by a name that ends in a separator,
    // except a drive's root.
    std::wstring wide = Wide(name);
    while (wide.size() > 1 && (wide.back() == L'/' || wide.back() == L'\\') &&
           !(wide.size() == 3 && wide[1] == L':'))
        wide.pop_back();
    // A drive alone ("C:") is its root, not the folder last used on it.
    if (wide.size() == 2 && wide[1] == L':')
        wide += L'\\';
    return _wstat64(wide.c_str(), &status);
}

// The few system errors a user can act on, as the C library names them;
// msw/ChildProcess.cpp sets errno by it too.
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

const char* const kSeparators = "/\\";

bool Exists(const std::string& name) {
    Status status;
    return GetStatus(name, status) == 0;
}

int MakeTemporary(const std::string& prefix, std::string& name) {
    static std::atomic<unsigned> counter{0};
    for (;;) {
        name = prefix + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
        const int fd =
            _wopen(Wide(name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

bool FinishFile(int fd, const std::string& content, mode_t) {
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

bool MakeFolder(const std::string& name) {
    return _wmkdir(Wide(name).c_str()) == 0;
}

bool SetMode(const std::string&, mode_t) {
    return true;
}

bool MoveOver(const std::string& from, const std::string& to) {
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    SetErrnoFromSystem();
    return false;
}

bool RemoveFile(const char* name) {
    return _wunlink(Wide(name).c_str()) == 0;
}

bool RemoveFolder(const char* name) {
    return _wrmdir(Wide(name).c_str()) == 0;
}

// Windows has no links or devices a user would write to: a new file beside
// the target, moved over it when complete.
std::string Replace(const std::string& path, const std::string& content) {
    const std::size_t slash = path.find_last_of(kSeparators);
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string temporary;
    const int fd = MakeTemporary(folder + "." + path.substr(folder.size()) + ".", temporary);
    if (fd < 0)
        return std::strerror(errno);
    if (!FinishFile(fd, content, 0) || !MoveOver(temporary, path)) {
        const int error = errno;
        RemoveFile(temporary.c_str());
        return std::strerror(error);
    }
    return std::string();
}

// The job holds the child, and every process it starts from then on; it ends
// them when it is closed. A child it cannot hold is ended alone.
ChildGroup::ChildGroup(long a_pid) : pid(a_pid) {
    HANDLE created = CreateJobObjectW(nullptr, nullptr);
    HANDLE process =
        OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info = {};
    info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (created && process &&
        SetInformationJobObject(created, JobObjectExtendedLimitInformation, &info, sizeof info) &&
        AssignProcessToJobObject(created, process))
        job = reinterpret_cast<std::intptr_t>(created);
    else if (created)
        CloseHandle(created);
    if (process)
        CloseHandle(process);
}

ChildGroup::~ChildGroup() {
    End();
    if (job)
        CloseHandle(reinterpret_cast<HANDLE>(job));
}

void ChildGroup::End() {
    if (job) {
        TerminateJobObject(reinterpret_cast<HANDLE>(job), 1);
    } else if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
        TerminateProcess(process, 1);
        CloseHandle(process);
    }
}

bool NamesAreUtf8() {
    return true;
}

// Windows has no FIFOs to block on, and refuses a folder without saying that
// it is one.
int OpenForReading(const std::string& name) {
    Status status;
    if (GetStatus(name, status) == 0 && S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    return _wopen(Wide(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int StatusOf(int fd, Status& status) {
    return _fstat64(fd, &status);
}

long long ReadSome(int fd, char* buffer, std::size_t size) {
    return _read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

void CloseFile(int fd) {
    _close(fd);
}

// Windows locks no folders; a mutex named after the folder's full path takes
// the lock's place and leaves nothing in the folder. The system lets go of it
// when the process ends.
std::intptr_t LockFolder(const std::string& path) {
    std::wstring full(32768, L'\0');
    const DWORD length =
        GetFullPathNameW(Wide(path).c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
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
    return reinterpret_cast<std::intptr_t>(mutex);
}

void UnlockFolder(std::intptr_t lock) {
    ReleaseMutex(reinterpret_cast<HANDLE>(lock));
    CloseHandle(reinterpret_cast<HANDLE>(lock));
}

bool ByteLockedElsewhere(const std::string& name, long long offset) {
    HANDLE file = CreateFileW(Wide(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // A lock taken and let go at once: Windows has no call that only asks.
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset & 0xffffffff);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const bool locked =
        !LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
    if (!locked)
        UnlockFileEx(file, 0, 1, 0, &at);
    CloseHandle(file);
    return locked;
}

std::vector<std::string> Arguments(int argc, char** argv) {
    // Windows passes main() only what the 8-bit code page can say: the
    // arguments come from the UTF-16 command line.
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> args;
        for (int i = 1; i < count; ++i)
            args.push_back(Narrow(wide[i]));
        LocalFree(wide);
        return args;
    }
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::string UserDataFolder() {
    // Named here, not by the application's name, which is the executable's:
    // the program and the importer share the folder. %APPDATA% is that
    // folder; the system's answer serves where it is unset.
    wxString base;
    if (!wxGetEnv(L"APPDATA", &base) || base.empty())
        base = wxStandardPaths::Get().GetUserConfigDir();
    // The buffer may point into the string it came from: that string is kept.
    const wxString folder = base + L"\\Zorvane";
    const wxScopedCharBuffer utf8 = folder.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

std::string ProgramFile(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".exe";
}

std::string FolderOf(const std::string& path) {
    // The executable's path is always a full one, in UTF-8; the C library's
    // dirname would take it in the 8-bit code page.
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string(".") : path.substr(0, separator);
}

std::tm LocalTime(std::time_t moment) {
    std::tm local{};
    localtime_s(&local, &moment);
    return local;
}

std::string MissingDisplay() {
    return std::string();
}

} // namespace PlatformFiles
