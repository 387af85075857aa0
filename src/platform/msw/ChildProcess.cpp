#include "ChildProcess.h"

#include "PlatformFiles.h"

// Windows: a suspended CreateProcess put in a Job object.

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

// The C library's errno for the system's last error: msw/PlatformFiles.cpp.
void SetErrnoFromSystem();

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
