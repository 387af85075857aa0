#include "ChildProcess.h"

#include "PlatformFiles.h"

// POSIX: posix_spawn, prlimit and a deadline.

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
