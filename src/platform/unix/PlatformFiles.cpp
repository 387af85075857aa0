#include "PlatformFiles.h"

// POSIX, as Linux has it.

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

} // namespace PlatformFiles
