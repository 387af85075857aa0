#pragma once

#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/types.h>
#endif

// A scratch folder for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return dir; }
    // Writes content to name inside the folder and returns the file's path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string dir;
};

std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);

// While it lives, a process that runs as root runs as an unprivileged user, so
// that file permissions apply to it as they do to the program's users. Tests
// of permissions check Active(): false only where the switch was refused.
class AsUnprivilegedUser {
public:
    AsUnprivilegedUser();
    ~AsUnprivilegedUser();
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

    bool Active() const { return active; }

private:
    bool active = false;
    bool switched = false;
#ifndef _WIN32
    std::vector<gid_t> groups;
#endif
};
