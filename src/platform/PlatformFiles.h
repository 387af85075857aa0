#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>
// R_OK, W_OK and X_OK for Access; sigset_t.
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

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

// Whether narrow file names are UTF-8 (Windows) rather than the system's bytes.
bool NamesAreUtf8();

// Reading a file without trusting it (GuardedFile): opened for reading only,
// never inherited by a child process, and never blocking on a FIFO. Each
// returns -1 with errno set when it fails.
int OpenForReading(const std::string& name);
int StatusOf(int fd, Status& status);
long long ReadSome(int fd, char* buffer, std::size_t size);
void CloseFile(int fd);

// An exclusive lock on a folder, waited for; it lets go with UnlockFolder or
// when the process ends, and leaves nothing in the folder. Throws
// std::runtime_error when the folder cannot be locked.
std::intptr_t LockFolder(const std::string& path);
void UnlockFolder(std::intptr_t lock);

// Writes content to a new file beside path and then puts it in path's place,
// so that the old file survives any failure. Empty, or the reason it failed.
// On Linux a symbolic link is written through (to the file it leads to, made
// when missing), only a plain file is replaced, keeping its mode, and where
// no file can be made beside it the file itself is written.
std::string Replace(const std::string& path, const std::string& content);

// The arguments after the program's name, as UTF-8 on Windows.
std::vector<std::string> Arguments(int argc, char** argv);
// Whether another process holds a lock on the byte at offset of the file:
// SQLite's connections to a database in WAL mode each hold one on its -shm
// file. False when the file cannot be opened.
bool ByteLockedElsewhere(const std::string& name, long long offset);
// The user's own data folder of the program and the importer, or empty when
// the system names none.
std::string UserDataFolder();
// The file of the program name in folder (with ".exe" on Windows).
std::string ProgramFile(const std::string& folder, const std::string& name);
// The folder of a full path.
std::string FolderOf(const std::string& path);
// The local calendar time of a moment.
std::tm LocalTime(std::time_t moment);
// Why no window can open in this session, or empty when one can.
std::string MissingDisplay();

// Staging files (StagedFiles). The calls that answer true or false give
// false with errno set when they fail.
// The separators of a path's parts.
extern const char* const kSeparators;
// Whether anything has the name, even a symbolic link that leads nowhere.
bool Exists(const std::string& name);
// A new file, named prefix and a few characters more, open for writing:
// its descriptor, and its name in name; -1 with errno set when none can be made.
int MakeTemporary(const std::string& prefix, std::string& name);
// Writes all of content into the file, gives it mode (Windows keeps no
// mode: the folder's permissions apply), flushes it to the disk and closes it.
bool FinishFile(int fd, const std::string& content, mode_t mode);
// A folder only its owner may use; SetMode then gives it its mode.
bool MakeFolder(const std::string& name);
bool SetMode(const std::string& name, mode_t mode);
// Puts from in the place of to, replacing to when it exists.
bool MoveOver(const std::string& from, const std::string& to);
// Safe in a signal handler on Linux.
bool RemoveFile(const char* name);
bool RemoveFolder(const char* name);

// A child process started elsewhere (by wxExecute, on Linux as the leader
// of a process group of its own) with every process it starts: a Job object
// on Windows, the process group on Linux. End() ends them all at once; so
// does the end of the ChildGroup, for whatever is still running then.
class ChildGroup {
public:
    explicit ChildGroup(long a_pid);
    ~ChildGroup();
    ChildGroup(const ChildGroup&) = delete;
    ChildGroup& operator=(const ChildGroup&) = delete;
    void End();

private:
    long pid;
    std::intptr_t job = 0;
};

#ifdef _WIN32
std::wstring Wide(const std::string& name);
std::string Narrow(const std::wstring& name);
#endif

} // namespace PlatformFiles
