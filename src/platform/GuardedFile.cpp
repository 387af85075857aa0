#include "GuardedFile.h"

#include "PlatformFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace GuardedFile {

namespace {

std::string Megabytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

// Closes the descriptor however the read ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0)
            PlatformFiles::CloseFile(fd);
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
int OpenRegular(const std::string& path, std::size_t limit, PlatformFiles::Status& status) {
    Descriptor fd(PlatformFiles::OpenForReading(path));
    if (fd.get() < 0)
        throw Error(std::strerror(errno));
    if (PlatformFiles::StatusOf(fd.get(), status) != 0)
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
        const long long got = PlatformFiles::ReadSome(fd, &content[used], content.size() - used);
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
    PlatformFiles::Status status{};
    Descriptor fd(OpenRegular(path, limit, status));
}

std::string ReadPrefix(const std::string& path, std::size_t bytes) {
    PlatformFiles::Status status{};
    Descriptor fd(OpenRegular(path, static_cast<std::size_t>(-1), status));
    std::string content(bytes, '\0');
    content.resize(Fill(fd.get(), content, 0));
    return content;
}

std::string Read(const std::string& path, std::size_t limit) {
    PlatformFiles::Status status{};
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
