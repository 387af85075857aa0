#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

// The file-system and process calls whose form differs between the systems.
// Narrow file names are the system's bytes on Linux and UTF-8 on Windows,
// where they go to the wide-character calls: any name works, never only the
// 8-bit code page.
namespace PlatformFiles {

#ifdef _WIN32
using Status = struct _stat64;
#else
using Status = struct stat;
#endif

// The name as the standard streams and std::filesystem take it, and back.
std::filesystem::path Path(const std::string& name);
std::string Name(const std::filesystem::path& path);
// stat() and access() by name: 0, or -1 with errno set.
int GetStatus(const std::string& name, Status& status);
int Access(const std::string& name, int mode);

// What a child process started by RunLimited may use; 0 is no limit.
struct ChildLimits {
    std::size_t memory = 0; // bytes of data
    int cpu_seconds = 0;
    int wall_seconds = 0;
};

// Runs program with args as a child process held to the limits, with input
// as its standard input; what it writes on its standard output goes to
// output as it comes. Returns true when the child ended by itself with
// status 0; false when it failed, or a limit or a signal ended it. Throws
// std::runtime_error when it cannot be started. The child never outlives
// the call, and ends with this process (see SetUpLimitedChild).
bool RunLimited(const std::string& program, const std::vector<std::string>& args,
                const std::string& input, const ChildLimits& limits,
                const std::function<void(const std::string& chunk)>& output);
// This process's id, as SetUpLimitedChild takes it.
unsigned long ProcessId();
// What a child started by RunLimited does first: it ends when its parent
// (the process of that id) ends, however that ends, its standard input and
// output carry bytes as they are, and what it writes on standard error goes
// nowhere: what libraries say of a damaged file is no message for the user,
// whom the parent tells in one line.
void SetUpLimitedChild(unsigned long parent);

#ifdef _WIN32
std::wstring Wide(const std::string& name);
std::string Narrow(const std::wstring& name);

// The calls Windows has only in its own form. Each returns true, or false
// with errno set.
// Writes a file that must not exist yet, through to the disk.
bool WriteNew(const std::string& name, const std::string& content);
// Puts from in the place of to, replacing to when it exists.
bool MoveOver(const std::string& from, const std::string& to);
bool Remove(const std::string& name);
bool MakeFolder(const std::string& name);
bool RemoveFolder(const std::string& name);
// Writes content to a new file beside path and then puts it in path's place,
// so that the old file survives any failure. Empty, or the reason it failed.
std::string Replace(const std::string& path, const std::string& content);
#endif

} // namespace PlatformFiles
