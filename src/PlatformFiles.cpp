#include "PlatformFiles.h"

#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

namespace {

// A name beside path that no file has yet, for writing a replacement.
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

} // namespace

std::string Replace(const std::string& path, const std::string& content) {
    const std::string temporary = FreeNameBeside(path);
    if (!WriteNew(temporary, content) || !MoveOver(temporary, path)) {
        const int error = errno;
        Remove(temporary);
        return std::strerror(error);
    }
    return std::string();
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
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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
