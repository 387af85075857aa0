#include "StagedFiles.h"

#include "PlatformFiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

std::runtime_error WriteError(const std::string& path, int error) {
    return std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

#ifdef _WIN32

bool Exists(const std::string& path) {
    PlatformFiles::Status info;
    return PlatformFiles::GetStatus(path, info) == 0;
}

bool PutInPlace(const std::string& temporary, const std::string& path) {
    return PlatformFiles::MoveOver(temporary, path);
}

void RemoveFile(const std::string& path) {
    PlatformFiles::Remove(path);
}

void RemoveFolder(const std::string& path) {
    PlatformFiles::RemoveFolder(path);
}

#else

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool PutInPlace(const std::string& temporary, const std::string& path) {
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

void RemoveFile(const std::string& path) {
    unlink(path.c_str());
}

void RemoveFolder(const std::string& path) {
    rmdir(path.c_str());
}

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

#endif

// The temporary files that exist now, for the signal handler: a fixed table
// that it can read at any moment, each path allocated before it is entered.
// A set with more temporaries than the table holds leaves the rest to its
// own clean-up.
const std::size_t kTemporarySlots = 4096;
std::atomic<char*> temporaries[kTemporarySlots];

void Register(const std::string& path) {
    char* copy = strdup(path.c_str());
    if (!copy)
        return;
    for (std::atomic<char*>& slot : temporaries) {
        char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, copy))
            return;
    }
    std::free(copy);
}

void Unregister(const std::string& path) {
    for (std::atomic<char*>& slot : temporaries) {
        char* held = slot.load();
        if (held && path == held && slot.compare_exchange_strong(held, nullptr)) {
            std::free(held);
            return;
        }
    }
}

// While it lives, SIGINT and SIGTERM wait, so that the handler never meets a
// temporary file half made or a commit half done.
#ifdef _WIN32
// Windows has no signal mask; Ctrl+C runs the handler on a thread of its own.
class SignalsHeld {
public:
    SignalsHeld() {}
    ~SignalsHeld() {}
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};
#else
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        sigprocmask(SIG_BLOCK, &held, &before);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before;
};
#endif

extern "C" void OnEndingSignal(int signal_number) {
    StagedFiles::RemoveTemporaries();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

void StagedFiles::RemoveTemporaries() {
    for (std::atomic<char*>& slot : temporaries)
        if (const char* path = slot.load())
            RemoveFile(path);
}

void StagedFiles::RemoveTemporariesOnSignal() {
#ifdef _WIN32
    for (int signal_number : {SIGINT, SIGTERM})
        std::signal(signal_number, OnEndingSignal);
#else
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    for (int signal_number : {SIGINT, SIGTERM}) {
        struct sigaction before {};
        // A signal the caller's parent set to be ignored stays ignored.
        if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal_number, &action, nullptr);
    }
#endif
}

void StagedFiles::EndOnRequest(std::istream& in) {
#ifdef _WIN32
    // Windows has no signal mask: the handler runs on the thread that raises
    // the signal, as it does for Ctrl+C.
    std::thread([&in] {
        for (std::string line; std::getline(in, line);)
            if (line == "cancel" || line == "cancel\r")
                std::raise(SIGTERM);
    }).detach();
#else
    // The thread never takes the signal itself, so that the signal waits while
    // the main thread holds it off (SignalsHeld).
    sigset_t held, before;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &held, &before);
    std::thread([&in] {
        for (std::string line; std::getline(in, line);)
            if (line == "cancel")
                kill(getpid(), SIGTERM);
    }).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
}

StagedFiles::~StagedFiles() {
    Discard();
}

void StagedFiles::MakeFolder(const std::string& path) {
#ifdef _WIN32
    PlatformFiles::Status info;
    if (PlatformFiles::GetStatus(path, info) == 0) {
        if (!S_ISDIR(info.st_mode))
            throw std::runtime_error("cannot write in " + path + ": it is not a folder");
        return;
    }
    if (!PlatformFiles::MakeFolder(path)) {
        // Another import may have made it just now.
        if (PlatformFiles::GetStatus(path, info) == 0 && S_ISDIR(info.st_mode))
            return;
        throw WriteError(path, errno);
    }
    made_folders.push_back(path);
#else
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            throw std::runtime_error("cannot write in " + path + ": it is not a folder");
        return;
    }
    if (mkdir(path.c_str(), 0700) != 0) {
        // Another import may have made it just now.
        if (errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return;
        throw WriteError(path, errno);
    }
    made_folders.push_back(path);
    if (chmod(path.c_str(), kMode | 0111) != 0)
        throw WriteError(path, errno);
#endif
}

void StagedFiles::Stage(const std::string& path, const std::string& content, mode_t mode) {
#ifdef _WIN32
    // Windows keeps no Unix mode; the folder's permissions apply.
    static_cast<void>(mode);
    const std::string temporary = PlatformFiles::FreeNameBeside(path);
    {
        const SignalsHeld held;
        Register(temporary);
        staged.push_back({temporary, path, Exists(path)});
    }
    if (!PlatformFiles::WriteNew(temporary, content))
        throw WriteError(path, errno);
#else
    // A hidden name in the same folder, so that the rename stays on one file system.
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = path.substr(folder.size());
    std::string temporary = folder + "." + name + ".XXXXXX";
    int fd;
    {
        const SignalsHeld held;
        fd = mkstemp(&temporary[0]);
        if (fd < 0)
            throw WriteError(path, errno);
        Register(temporary);
        staged.push_back({temporary, path, Exists(path)});
    }

    // The mode set on the file itself, not left to the umask.
    const bool written = fchmod(fd, mode) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    const int error = errno;
    if (close(fd) != 0 || !written)
        throw WriteError(path, written ? errno : error);
#endif
}

void StagedFiles::Commit() {
    const SignalsHeld held;
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (PutInPlace(staged[i].temporary, staged[i].path)) {
            Unregister(staged[i].temporary);
            continue;
        }
        const int error = errno;
        // Take back what this commit added; replaced files cannot be restored.
        for (std::size_t k = 0; k < i; ++k)
            if (!staged[k].replaces)
                RemoveFile(staged[k].path);
        staged.erase(staged.begin(), staged.begin() + static_cast<std::ptrdiff_t>(i));
        throw WriteError(staged.front().path, error);
    }
    staged.clear();
    made_folders.clear();
}

void StagedFiles::Discard() {
    const SignalsHeld held;
    for (const Staged& file : staged) {
        RemoveFile(file.temporary);
        Unregister(file.temporary);
    }
    staged.clear();
    // Newest first; a folder that holds other files stays.
    for (auto folder = made_folders.rbegin(); folder != made_folders.rend(); ++folder)
        RemoveFolder(*folder);
    made_folders.clear();
}
