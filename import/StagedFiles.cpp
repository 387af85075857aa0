#include "StagedFiles.h"

#include "PlatformFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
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

bool CreateFolder(const std::string& path) {
    return PlatformFiles::MakeFolder(path);
}

// Writes content to a new file beside path and returns its name; throws when it cannot.
std::string WriteTemporary(const std::string& path, const std::string& content) {
    const std::string temporary = PlatformFiles::FreeNameBeside(path);
    if (!PlatformFiles::WriteNew(temporary, content)) {
        const int error = errno;
        PlatformFiles::Remove(temporary);
        throw WriteError(path, error);
    }
    return temporary;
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

bool CreateFolder(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0;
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

// Writes content to a new file beside path and returns its name; throws when it cannot.
std::string WriteTemporary(const std::string& path, const std::string& content) {
    // A hidden name in the same folder, so that the rename stays on one file system.
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = path.substr(folder.size());
    std::string temporary = folder + "." + name + ".XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0)
        throw WriteError(path, errno);

    // New files get the usual permissions, not mkstemp's private ones.
    const mode_t mask = umask(0);
    umask(mask);
    const bool written = fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    const int error = errno;
    if (close(fd) != 0 || !written) {
        const int reported = written ? errno : error;
        unlink(temporary.c_str());
        throw WriteError(path, reported);
    }
    return temporary;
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

#endif

} // namespace

StagedFiles::~StagedFiles() {
    Discard();
}

void StagedFiles::MakeFolder(const std::string& path) {
    PlatformFiles::Status info;
    if (PlatformFiles::GetStatus(path, info) == 0) {
        if (!S_ISDIR(info.st_mode))
            throw std::runtime_error("cannot write in " + path + ": it is not a folder");
        return;
    }
    if (!CreateFolder(path))
        throw WriteError(path, errno);
    made_folders.push_back(path);
}

void StagedFiles::Stage(const std::string& path, const std::string& content) {
    const bool replaces = Exists(path);
    staged.push_back({WriteTemporary(path, content), path, replaces});
}

void StagedFiles::Commit() {
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (PutInPlace(staged[i].temporary, staged[i].path))
            continue;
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
    for (const Staged& file : staged)
        RemoveFile(file.temporary);
    staged.clear();
    // Newest first; a folder that holds other files stays.
    for (auto folder = made_folders.rbegin(); folder != made_folders.rend(); ++folder)
        RemoveFolder(*folder);
    made_folders.clear();
}
