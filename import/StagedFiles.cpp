#include "StagedFiles.h"

#include "PlatformFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
const char* const kSeparators = "/\\";
#else
const char* const kSeparators = "/";
#endif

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

bool RemoveFolder(const char* path) {
    return PlatformFiles::RemoveFolder(path);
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

bool RemoveFolder(const char* path) {
    return rmdir(path) == 0;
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

// What exists now and is not committed, for the signal handler: fixed
// tables that it can read at any moment, each path allocated before it is
// entered. A set with more than a table holds leaves the rest to its own
// clean-up.
const std::size_t kSlots = 4096;
std::atomic<char*> temporaries[kSlots];
std::atomic<char*> folders[kSlots];

void Register(std::atomic<char*> (&table)[kSlots], const std::string& path) {
    char* copy = strdup(path.c_str());
    if (!copy)
        return;
    for (std::atomic<char*>& slot : table) {
        char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, copy))
            return;
    }
    std::free(copy);
}

void Unregister(std::atomic<char*> (&table)[kSlots], const std::string& path) {
    for (std::atomic<char*>& slot : table) {
        char* held = slot.load();
        if (held && path == held && slot.compare_exchange_strong(held, nullptr)) {
            std::free(held);
            return;
        }
    }
}

// What a temporary file's name has after the name of the file it stands for.
const char* const kTemporaryMark = ".zorvane-";

// The start of a temporary file's name for the file name: hidden, and short
// enough that the whole name is one the file system takes, whatever name it
// stands for. A name is cut where a character begins.
std::string TemporaryPrefix(const std::string& name) {
    // After the mark: six letters, or a process id and a count.
    const std::size_t room = 255 - 1 - std::strlen(kTemporaryMark) - 24;
    std::size_t length = std::min(name.size(), room);
    while (length < name.size() && length > 0 &&
           (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    return "." + name.substr(0, length) + kTemporaryMark;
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
    StagedFiles::RemoveUncommitted();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

void StagedFiles::RemoveUncommitted() {
    for (std::atomic<char*>& slot : temporaries)
        if (const char* path = slot.load())
            RemoveFile(path);
    // A folder made inside another made one empties it: again while any goes.
    for (bool removed = true; removed;) {
        removed = false;
        for (std::atomic<char*>& slot : folders)
            if (const char* path = slot.load())
                removed = RemoveFolder(path) || removed;
    }
}

void StagedFiles::RemoveUncommittedOnSignal() {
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

void StagedFiles::MakeFolder(const std::string& path, mode_t mode) {
    // Each folder from the top down; those that are there are kept.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        PlatformFiles::Status info;
        if (PlatformFiles::GetStatus(folder, info) == 0) {
            if (!S_ISDIR(info.st_mode))
                throw std::runtime_error("cannot write in " + folder + ": it is not a folder");
        } else {
            bool made;
            int error = 0;
            {
                const SignalsHeld held;
#ifdef _WIN32
                // Windows keeps no Unix mode; the folder's permissions apply.
                static_cast<void>(mode);
                made = PlatformFiles::MakeFolder(folder);
#else
                made = mkdir(folder.c_str(), 0700) == 0;
#endif
                error = errno;
                if (made) {
                    Register(folders, folder);
                    made_folders.push_back(folder);
                }
            }
            // Another import may have made it just now.
            if (!made && !(PlatformFiles::GetStatus(folder, info) == 0 && S_ISDIR(info.st_mode)))
                throw WriteError(folder, error);
#ifndef _WIN32
            // The mode set on the folder itself, not left to the umask.
            if (made && chmod(folder.c_str(), mode) != 0)
                throw WriteError(folder, errno);
#endif
        }
        if (slash == std::string::npos)
            break;
    }
}

void StagedFiles::Stage(const std::string& path, const std::string& content, mode_t mode) {
    // A hidden name in the same folder, so that the rename stays on one file system.
    const std::size_t slash = path.find_last_of(kSeparators);
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string prefix = folder + TemporaryPrefix(path.substr(folder.size()));
#ifdef _WIN32
    // Windows keeps no Unix mode; the folder's permissions apply.
    static_cast<void>(mode);
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    {
        const SignalsHeld held;
        do
            temporary = prefix + std::to_string(PlatformFiles::ProcessId()) + "-" +
                        std::to_string(counter++);
        while (Exists(temporary));
        Register(temporaries, temporary);
        staged.push_back({temporary, path, Exists(path)});
    }
    if (!PlatformFiles::WriteNew(temporary, content))
        throw WriteError(path, errno);
#else
    std::string temporary = prefix + "XXXXXX";
    int fd;
    {
        const SignalsHeld held;
        fd = mkstemp(&temporary[0]);
        if (fd < 0)
            throw WriteError(path, errno);
        Register(temporaries, temporary);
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
            Unregister(temporaries, staged[i].temporary);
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
    for (const std::string& folder : made_folders)
        Unregister(folders, folder);
    made_folders.clear();
}

void StagedFiles::Discard() {
    const SignalsHeld held;
    for (const Staged& file : staged) {
        RemoveFile(file.temporary);
        Unregister(temporaries, file.temporary);
    }
    staged.clear();
    // Newest first; a folder that holds other files stays.
    for (auto folder = made_folders.rbegin(); folder != made_folders.rend(); ++folder) {
        RemoveFolder(folder->c_str());
        Unregister(folders, *folder);
    }
    made_folders.clear();
}

bool StagedFiles::IsTemporaryName(const std::string& name) {
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (name.empty() || name[0] != '.' || mark == std::string::npos || mark == 0)
        return false;
    const std::string rest = name.substr(mark + std::strlen(kTemporaryMark));
    return !rest.empty() &&
           rest.find_first_not_of("0123456789"
                                  "abcdefghijklmnopqrstuvwxyz"
                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ-") == std::string::npos;
}

void StagedFiles::RemoveStale(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_time_type stale =
        fs::file_time_type::clock::now() - std::chrono::seconds(kStaleSeconds);
    for (fs::directory_iterator entry(PlatformFiles::Path(folder), error), end;
         !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        if (IsTemporaryName(entry->path().filename().u8string()) &&
            entry->symlink_status(ignored).type() == fs::file_type::regular &&
            fs::last_write_time(entry->path(), ignored) < stale)
            fs::remove(entry->path(), ignored);
    }
}
