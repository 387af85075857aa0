#include "FolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

FolderLock::FolderLock(const std::string& path)
    : fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd < 0)
        throw std::runtime_error("cannot lock " + path + ": " + std::strerror(errno));
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            close(fd);
            throw std::runtime_error("cannot lock " + path + ": " + std::strerror(error));
        }
    }
}

// Closing lets go of the lock.
FolderLock::~FolderLock() {
    close(fd);
}
