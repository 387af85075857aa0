#include "GuardedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include "PlatformFiles.h"

#include <climits>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace GuardedFile {

namespace {

#ifdef _WIN32
// Windows opens a file by its UTF-16 name; it has no FIFOs to block on, and
// it refuses a folder without saying that it is one.
using FileStatus = struct _stat64;
int OpenForReading(const std::string& path) {
    FileStatus status;
    if (PlatformFiles::GetStatus(path, status) == 0 && S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    return _wopen(PlatformFiles::Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
int StatusOf(int fd, FileStatus& status) {
    return _fstat64(fd, &status);
}
long long ReadSome(int fd, char* buffer, std::size_t size) {
    return _read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}
void CloseFile(int fd) {
    _close(fd);
}
#else
using FileStatus = struct stat;
int OpenForReading(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}
int StatusOf(int fd, FileStatus& status) {
    return fstat(fd, &status);
}
long long ReadSome(int fd, char* buffer, std::size_t size) {
    return read(fd, buffer, size);
}
void CloseFile(int fd) {
    close(fd);
}
#endif

std::string Megabytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

// Closes the descriptor however the read ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0)
            CloseFile(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd; }
    int release() {
        const int kept = fd;
        fd = -1;
        return kept;
    }

private:
    int fd;
};

// Opens without blocking (a FIFO with no writer would wait for ever) and
// accepts only a regular file within the limit. Returns the descriptor.
int OpenRegular(const std::string& path, std::size_t limit, FileStatus& status) {
    Descriptor fd(OpenForReading(path));
    if (fd.get() < 0)
        throw Error(std::strerror(errno));
    if (StatusOf(fd.get(), status) != 0)
        throw Error(std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        throw Error(std::strerror(EISDIR));
    if (!S_ISREG(status.st_mode))
        throw Error("not a regular file");
    if (static_cast<unsigned long long>(status.st_size) > limit)
        throw Error("larger than " + Megabytes(limit));
    return fd.release();
}

// Reads into content from `used` until it is full or the file ends;
// returns how much of it is filled.
std::size_t Fill(int fd, std::string& content, std::size_t used) {
    while (used < content.size()) {
        const long long got = ReadSome(fd, &content[used], content.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw Error(std::strerror(errno));
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    return used;
}

} // namespace

void Check(const std::string& path, std::size_t limit) {
    FileStatus status{};
    Descriptor fd(OpenRegular(path, limit, status));
}

std::string ReadPrefix(const std::string& path, std::size_t bytes) {
    FileStatus status{};
    Descriptor fd(OpenRegular(path, static_cast<std::size_t>(-1), status));
    std::string content(bytes, '\0');
    content.resize(Fill(fd.get(), content, 0));
    return content;
}

std::string Read(const std::string& path, std::size_t limit) {
    FileStatus status{};
    Descriptor fd(OpenRegular(path, limit, status));

    // The size is only a hint: the file may grow while it is read.
    std::string content(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t used = Fill(fd.get(), content, 0);
    while (used == content.size()) {
        if (content.size() > limit)
            throw Error("larger than " + Megabytes(limit));
        content.resize(std::min(limit + 1, content.size() * 2 + 4096));
        used = Fill(fd.get(), content, used);
    }
    if (used > limit)
        throw Error("larger than " + Megabytes(limit));
    content.resize(used);
    return content;
}

} // namespace GuardedFile
