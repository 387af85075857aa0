#include "StagedFiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::runtime_error WriteError(const std::string& path, int error) {
    return std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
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

extern "C" void OnEndingSignal(int signal_number) {
    StagedFiles::RemoveTemporaries();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

void StagedFiles::RemoveTemporaries() {
    for (std::atomic<char*>& slot : temporaries)
        if (const char* path = slot.load())
            unlink(path);
}

void StagedFiles::RemoveTemporariesOnSignal() {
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
}

StagedFiles::~StagedFiles() {
    Discard();
}

void StagedFiles::MakeFolder(const std::string& path) {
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
}

void StagedFiles::Stage(const std::string& path, const std::string& content, mode_t mode) {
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
}

void StagedFiles::Commit() {
    const SignalsHeld held;
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (std::rename(staged[i].temporary.c_str(), staged[i].path.c_str()) == 0) {
            Unregister(staged[i].temporary);
            continue;
        }
        const int error = errno;
        // Take back what this commit added; replaced files cannot be restored.
        for (std::size_t k = 0; k < i; ++k)
            if (!staged[k].replaces)
                unlink(staged[k].path.c_str());
        staged.erase(staged.begin(), staged.begin() + static_cast<std::ptrdiff_t>(i));
        throw WriteError(staged.front().path, error);
    }
    staged.clear();
    made_folders.clear();
}

void StagedFiles::Discard() {
    const SignalsHeld held;
    for (const Staged& file : staged) {
        unlink(file.temporary.c_str());
        Unregister(file.temporary);
    }
    staged.clear();
    // Newest first; a folder that holds other files stays.
    for (auto folder = made_folders.rbegin(); folder != made_folders.rend(); ++folder)
        rmdir(folder->c_str());
    made_folders.clear();
}
