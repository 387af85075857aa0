#include "PlatformFiles.h"

#ifdef _WIN32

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

// Windows has no signal mask: the handler runs on the thread that raises the
// signal, as it does for Ctrl+C.
EndingSignalsHeld::EndingSignalsHeld() = default;
EndingSignalsHeld::~EndingSignalsHeld() = default;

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

void OnEndingSignals(void (*handler)(int)) {
    for (int signal_number : {SIGINT, SIGTERM})
        std::signal(signal_number, handler);
}

void EndOnCancelLine(std::istream& in) {
    std::thread([&in] {
        for (std::string line; std::getline(in, line);)
            if (line == "cancel" || line == "cancel\r")
                std::raise(SIGTERM);
    }).detach();
}

namespace {

// One argument as the C runtime's command-line parser splits it back out:
// quoted where it has blanks or quotes, backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// A handle, closed when it goes.
class Handle {
public:
    explicit Handle(HANDLE a_handle = nullptr) : handle(a_handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void Close() {
        if (handle && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        handle = nullptr;
    }

    HANDLE handle;
};

std::runtime_error Failure(const std::string& what) {
    SetErrnoFromSystem();
    return std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

bool RunLimited(const std::string& program, const std::vector<std::string>& args,
                const std::string& input, const ChildLimits& limits,
                const std::function<void(const std::string& chunk)>& output) {
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    Handle in_child, in_parent, out_parent, out_child;
    if (!CreatePipe(&in_child.handle, &in_parent.handle, &inheritable, 0) ||
        !CreatePipe(&out_parent.handle, &out_child.handle, &inheritable, 0) ||
        !SetHandleInformation(in_parent.handle, HANDLE_FLAG_INHERIT, 0) ||
        !SetHandleInformation(out_parent.handle, HANDLE_FLAG_INHERIT, 0))
        throw Failure("cannot start " + program);

    // The job holds the limits, and ends the child when this process ends.
    Handle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info = {};
    info.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (limits.memory) {
        info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        info.ProcessMemoryLimit = limits.memory;
    }
    if (limits.cpu_seconds) {
        info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_TIME;
        info.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart =
            static_cast<LONGLONG>(limits.cpu_seconds) * 10000000; // in 100 ns
    }
    if (!job.handle ||
        !SetInformationJobObject(job.handle, JobObjectExtendedLimitInformation, &info, sizeof info))
        throw Failure("cannot limit the child process");

    std::wstring command = Quoted(Wide(program));
    for (const std::string& arg : args)
        command += L" " + Quoted(Wide(arg));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_child.handle;
    startup.hStdOutput = out_child.handle;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started = {};
    // Suspended until it is in the job, so that it never runs without its limits.
    if (!CreateProcessW(Wide(program).c_str(), &command[0], nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started))
        throw Failure("cannot start " + program);
    Handle process(started.hProcess), thread(started.hThread);
    if (!AssignProcessToJobObject(job.handle, process.handle)) {
        TerminateProcess(process.handle, 1);
        throw Failure("cannot limit the child process");
    }
    ResumeThread(thread.handle);
    in_child.Close();
    out_child.Close();

    // The input is written and the time watched beside the reading; both
    // threads end once the child has, which ending the job makes sure of.
    std::atomic<bool> stopped{false};
    std::thread writer([&] {
        DWORD written = 0;
        for (std::size_t done = 0; done < input.size(); done += written) {
            const DWORD chunk =
                static_cast<DWORD>(std::min<std::size_t>(input.size() - done, 1 << 20));
            if (!WriteFile(in_parent.handle, input.data() + done, chunk, &written, nullptr))
                break;
        }
        in_parent.Close();
    });
    std::thread watch([&] {
        const DWORD wait =
            limits.wall_seconds ? static_cast<DWORD>(limits.wall_seconds) * 1000 : INFINITE;
        if (WaitForSingleObject(process.handle, wait) == WAIT_TIMEOUT) {
            stopped = true;
            TerminateJobObject(job.handle, 1);
        }
    });
    struct Joined {
        std::thread& writer;
        std::thread& watch;
        HANDLE job;
        ~Joined() {
            TerminateJobObject(job, 1); // a no-op once the child has ended by itself
            writer.join();
            watch.join();
        }
    } joined{writer, watch, job.handle};

    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(out_parent.handle, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output(std::string(buffer, got));
    WaitForSingleObject(process.handle, INFINITE); // the watch ends it in time
    DWORD status = 1;
    GetExitCodeProcess(process.handle, &status);
    return !stopped && status == 0;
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

unsigned long ProcessId() {
    return GetCurrentProcessId();
}

void SetUpLimitedChild(unsigned long) {
    // The job ends this process with its parent.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    std::freopen("NUL", "w", stderr);
}

} // namespace PlatformFiles

#else

#include <fcntl.h>
#include <libgen.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace PlatformFiles {

std::filesystem::path Path(const std::string& name) {
    return std::filesystem::path(name);
}

std::string Name(const std::filesystem::path& path) {
    return path.string();
}

int GetStatus(const std::string& name, Status& status) {
    return stat(name.c_str(), &status);
}

int Access(const std::string& name, int mode) {
    return access(name.c_str(), mode);
}

namespace {

using Clock = std::chrono::steady_clock;

// A child process; one not yet waited for is killed and waited for.
class ChildProcess {
public:
    explicit ChildProcess(pid_t a_pid) : pid(a_pid) {}
    ~ChildProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            Wait(Clock::time_point::max());
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Its status once it has ended, or -1 when it has not by the deadline.
    int Wait(Clock::time_point deadline) {
        for (;;) {
            int status = 0;
            const pid_t ended = waitpid(pid, &status, deadline == deadline.max() ? 0 : WNOHANG);
            if (ended == pid) {
                pid = 0;
                return status;
            }
            if (ended < 0 && errno != EINTR)
                return -1;
            if (ended == 0) {
                if (Clock::now() >= deadline)
                    return -1;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }

private:
    pid_t pid;
};

// A file descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int a_fd) : fd(a_fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void Close() {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }

    int fd;
};

std::runtime_error Failure(const std::string& what, int error) {
    return std::runtime_error(what + ": " + std::strerror(error));
}

void SetLimit(pid_t pid, __rlimit_resource resource, rlim_t soft, rlim_t hard) {
    const rlimit limit = {soft, hard};
    if (prlimit(pid, resource, &limit, nullptr) != 0)
        throw Failure("cannot limit the child process", errno);
}

} // namespace

bool RunLimited(const std::string& program, const std::vector<std::string>& args,
                const std::string& input, const ChildLimits& limits,
                const std::function<void(const std::string& chunk)>& output) {
    // Standard input is a socket, so that writing to a child that has ended
    // gives an error, not a signal that would end this process too.
    int in_fds[2], out_fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_fds) != 0)
        throw Failure("cannot start " + program, errno);
    Descriptor in_parent(in_fds[0]), in_child(in_fds[1]);
    if (pipe2(out_fds, O_CLOEXEC) != 0)
        throw Failure("cannot start " + program, errno);
    Descriptor out_parent(out_fds[0]), out_child(out_fds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_child.fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_child.fd, STDOUT_FILENO);
    // It gets no other file of this process.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The child starts with no signal blocked, and with the signals of its
    // limits acting as they should, whatever this process does with them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal_number : {SIGXCPU, SIGPIPE, SIGINT, SIGTERM})
        sigaddset(&defaults, signal_number);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        throw Failure("cannot start " + program, error);
    ChildProcess child(pid);
    in_child.Close();
    out_child.Close();

    // The limits hold before the child is given anything to read.
    if (limits.memory)
        SetLimit(pid, RLIMIT_DATA, limits.memory, limits.memory);
    // The signal at the first limit ends it; the second is a kill.
    if (limits.cpu_seconds)
        SetLimit(pid, RLIMIT_CPU, limits.cpu_seconds, limits.cpu_seconds + 5);
    SetLimit(pid, RLIMIT_CORE, 0, 0); // a child stopped by its limits leaves no core file

    const Clock::time_point deadline =
        limits.wall_seconds ? Clock::now() + std::chrono::seconds(limits.wall_seconds)
                            : Clock::time_point::max();
    std::size_t written = 0;
    if (input.empty())
        in_parent.Close();
    char buffer[65536];
    while (out_parent.fd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false; // the child is stopped on the way out
        pollfd fds[2] = {{out_parent.fd, POLLIN, 0}, {in_parent.fd, POLLOUT, 0}};
        const int ready = poll(fds, in_parent.fd >= 0 ? 2 : 1,
                               static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            throw Failure("cannot read from " + program, errno);
        if (ready <= 0)
            continue;
        if (in_parent.fd >= 0 && fds[1].revents) {
            const ssize_t sent = send(in_parent.fd, input.data() + written, input.size() - written,
                                      MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0)
                written += static_cast<std::size_t>(sent);
            // All sent, or the child reads no more: its input ends.
            if (written == input.size() || (sent < 0 && errno != EAGAIN && errno != EINTR))
                in_parent.Close();
        }
        if (fds[0].revents) {
            const ssize_t got = read(out_parent.fd, buffer, sizeof buffer);
            if (got > 0)
                output(std::string(buffer, static_cast<std::size_t>(got)));
            else if (got == 0 || errno != EINTR)
                out_parent.Close();
        }
    }
    const int status = child.Wait(deadline);
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool NamesAreUtf8() {
    return false;
}

int OpenForReading(const std::string& name) {
    return open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

int StatusOf(int fd, Status& status) {
    return fstat(fd, &status);
}

long long ReadSome(int fd, char* buffer, std::size_t size) {
    return read(fd, buffer, size);
}

void CloseFile(int fd) {
    close(fd);
}

std::intptr_t LockFolder(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot lock " + path + ": " + std::strerror(errno));
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            close(fd);
            throw std::runtime_error("cannot lock " + path + ": " + std::strerror(error));
        }
    }
    return fd;
}

// Closing lets go of the lock.
void UnlockFolder(std::intptr_t lock) {
    close(static_cast<int>(lock));
}

bool ByteLockedElsewhere(const std::string& name, long long offset) {
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = static_cast<off_t>(offset);
    probe.l_len = 1;
    const bool locked = fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);
    return locked;
}

namespace {

// Writes all of content, or sets errno and returns false.
bool WriteAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = write(fd, content.data() + done, content.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// The text for a target that is not a file that can be written into.
const char* const kNotRegular = "not a regular file";

// Follows symbolic links from path to the name they finally lead to, which
// need not exist yet: a link whose file is gone is written through, creating
// its file, as a link to an existing file is.
bool FollowLinks(std::string& path, int& error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        char link[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), link, sizeof link);
        if (length < 0 || length == static_cast<ssize_t>(sizeof link)) {
            error = length < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        std::string next(link, static_cast<std::size_t>(length));
        const std::size_t slash = path.rfind('/');
        if (next.empty() || next[0] != '/')
            next.insert(0, slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
        path = next;
    }
    error = ELOOP;
    return false;
}

// Writes into the file itself, for when no new file can be made beside it
// (a folder the user may not write to, holding a file they may). Opened
// without blocking and checked once open, so that a FIFO or a device put
// there meanwhile is never written to.
std::string WriteInPlace(const std::string& path, const std::string& content) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::strerror(errno);
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return kNotRegular;
    }
    // From here on the old content is gone: a failure says so.
    bool written = ftruncate(fd, 0) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    return written ? std::string()
                   : std::strerror(error) +
                         std::string(" (the file may now be incomplete: save it again)");
}

} // namespace

std::string Replace(const std::string& path, const std::string& content) {
    std::string target = path;
    int link_error = 0;
    if (!FollowLinks(target, link_error))
        return std::strerror(link_error);
    // Only a plain file is replaced: writing into a FIFO would wait for a
    // reader for ever, and a device is nothing to keep a file in.
    struct stat info;
    const bool exists = stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        return std::strerror(EISDIR);
    if (exists && !S_ISREG(info.st_mode))
        return kNotRegular;

    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary;
    const int fd =
        MakeTemporary(folder + (slash == std::string::npos ? "/." : ".") + base + ".", temporary);
    if (fd < 0)
        return WriteInPlace(target, content);

    mode_t mode;
    if (exists) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (!FinishFile(fd, content, mode) || !MoveOver(temporary, target)) {
        const int error = errno;
        RemoveFile(temporary.c_str());
        return std::strerror(error);
    }
    return std::string();
}

const char* const kSeparators = "/";

bool Exists(const std::string& name) {
    struct stat info;
    return lstat(name.c_str(), &info) == 0;
}

int MakeTemporary(const std::string& prefix, std::string& name) {
    name = prefix + "XXXXXX";
    return mkstemp(&name[0]);
}

bool FinishFile(int fd, const std::string& content, mode_t mode) {
    // The mode set on the file itself, not left to the umask.
    const bool written = fchmod(fd, mode) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    const int error = errno;
    if (close(fd) != 0)
        return false;
    errno = error;
    return written;
}

bool MakeFolder(const std::string& name) {
    return mkdir(name.c_str(), 0700) == 0;
}

bool SetMode(const std::string& name, mode_t mode) {
    return chmod(name.c_str(), mode) == 0;
}

bool MoveOver(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const char* name) {
    return unlink(name) == 0;
}

bool RemoveFolder(const char* name) {
    return rmdir(name) == 0;
}

namespace {

sigset_t EndingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

// The child leads a process group of its own: everything it starts is in
// that group, unless it leaves the group on purpose.
ChildGroup::ChildGroup(long a_pid) : pid(a_pid) {}

ChildGroup::~ChildGroup() {
    End();
}

void ChildGroup::End() {
    if (pid > 0)
        kill(-static_cast<pid_t>(pid), SIGKILL);
}

EndingSignalsHeld::EndingSignalsHeld() {
    const sigset_t held = EndingSignals();
    sigprocmask(SIG_BLOCK, &held, &before);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void OnEndingSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = EndingSignals();
    for (int signal_number : {SIGINT, SIGTERM}) {
        struct sigaction before {};
        // A signal the caller's parent set to be ignored stays ignored.
        if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal_number, &action, nullptr);
    }
}

void EndOnCancelLine(std::istream& in) {
    // The thread starts with the signals held, and so never takes them.
    const sigset_t held = EndingSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &held, &before);
    std::thread([&in] {
        for (std::string line; std::getline(in, line);)
            if (line == "cancel")
                kill(getpid(), SIGTERM);
    }).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::string UserDataFolder() {
    // A relative XDG_DATA_HOME is invalid and ignored, as the desktop's rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/zorvane";
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0] == '/')
        home = env;
    else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        home = entry->pw_dir;
    if (home.empty() || home[0] != '/')
        return std::string();
    return home + "/.local/share/zorvane";
}

std::string ProgramFile(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

std::string FolderOf(const std::string& path) {
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    return dirname(buffer.data());
}

std::tm LocalTime(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

std::string MissingDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland))
        return "no display to open its windows on (DISPLAY is not set); start it from a "
               "desktop session";
    return std::string();
}

unsigned long ProcessId() {
    return static_cast<unsigned long>(getpid());
}

void SetUpLimitedChild(unsigned long parent) {
    // The kernel kills this process when its parent ends, whether by a
    // signal it handles (SIGTERM, SIGINT) or one it cannot (SIGKILL).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the line above.
    if (static_cast<unsigned long>(getppid()) != parent)
        _exit(1);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDERR_FILENO);
        close(null);
    }
}

} // namespace PlatformFiles

#endif
