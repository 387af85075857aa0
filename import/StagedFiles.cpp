#include "StagedFiles.h"

#include "EndingSignals.h"
#include "PlatformFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace {

std::runtime_error WriteError(const std::string& path, int error) {
    return std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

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

extern "C" void OnEndingSignal(int signal_number) {
    StagedFiles::RemoveUncommitted();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

void StagedFiles::RemoveUncommitted() {
    for (std::atomic<char*>& slot : temporaries)
        if (const char* path = slot.load())
            PlatformFiles::RemoveFile(path);
    // A folder made inside another made one empties it: again while any goes.
    for (bool removed = true; removed;) {
        removed = false;
        for (std::atomic<char*>& slot : folders)
            if (const char* path = slot.load())
                removed = PlatformFiles::RemoveFolder(path) || removed;
    }
}

void StagedFiles::RemoveUncommittedOnSignal() {
    PlatformFiles::OnEndingSignals(OnEndingSignal);
}

void StagedFiles::EndOnRequest(std::istream& in) {
    PlatformFiles::EndOnCancelLine(in);
}

StagedFiles::~StagedFiles() {
    Discard();
}

void StagedFiles::MakeFolder(const std::string& path, mode_t mode) {
    // Each folder from the top down; those that are there are kept.
    for (std::size_t slash = path.find_first_of(PlatformFiles::kSeparators, 1);;
         slash = path.find_first_of(PlatformFiles::kSeparators, slash + 1)) {
        const std::string folder = path.substr(0, slash);
        PlatformFiles::Status info;
        if (PlatformFiles::GetStatus(folder, info) == 0) {
            if (!S_ISDIR(info.st_mode))
                throw std::runtime_error("cannot write in " + folder + ": it is not a folder");
        } else {
            bool made;
            int error = 0;
            {
                const PlatformFiles::EndingSignalsHeld held;
                made = PlatformFiles::MakeFolder(folder);
                error = errno;
                if (made) {
                    Register(folders, folder);
                    made_folders.push_back(folder);
                }
            }
            // Another import may have made it just now.
            if (!made && !(PlatformFiles::GetStatus(folder, info) == 0 && S_ISDIR(info.st_mode)))
                throw WriteError(folder, error);
            // The mode set on the folder itself, not left to the umask.
            if (made && !PlatformFiles::SetMode(folder, mode))
                throw WriteError(folder, errno);
        }
        if (slash == std::string::npos)
            break;
    }
}

void StagedFiles::Stage(const std::string& path, const std::string& content, mode_t mode) {
    // A hidden name in the same folder, so that the rename stays on one file system.
    const std::size_t slash = path.find_last_of(PlatformFiles::kSeparators);
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string prefix = folder + TemporaryPrefix(path.substr(folder.size()));
    std::string temporary;
    int fd;
    {
        const PlatformFiles::EndingSignalsHeld held;
        fd = PlatformFiles::MakeTemporary(prefix, temporary);
        if (fd < 0)
            throw WriteError(path, errno);
        Register(temporaries, temporary);
        staged.push_back({temporary, path, PlatformFiles::Exists(path)});
    }
    if (!PlatformFiles::FinishFile(fd, content, mode))
        throw WriteError(path, errno);
}

void StagedFiles::Commit() {
    const PlatformFiles::EndingSignalsHeld held;
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (PlatformFiles::MoveOver(staged[i].temporary, staged[i].path)) {
            Unregister(temporaries, staged[i].temporary);
            continue;
        }
        const int error = errno;
        // Take back what this commit added; replaced files cannot be restored.
        for (std::size_t k = 0; k < i; ++k)
            if (!staged[k].replaces)
                PlatformFiles::RemoveFile(staged[k].path.c_str());
        staged.erase(staged.begin(), staged.begin() + static_cast<std::ptrdiff_t>(i));
        throw WriteError(staged.front().path, error);
    }
    staged.clear();
    for (const std::string& folder : made_folders)
        Unregister(folders, folder);
    made_folders.clear();
}

void StagedFiles::Discard() {
    const PlatformFiles::EndingSignalsHeld held;
    for (const Staged& file : staged) {
        PlatformFiles::RemoveFile(file.temporary.c_str());
        Unregister(temporaries, file.temporary);
    }
    staged.clear();
    // Newest first; a folder that holds other files stays.
    for (auto folder = made_folders.rbegin(); folder != made_folders.rend(); ++folder) {
        PlatformFiles::RemoveFolder(folder->c_str());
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
