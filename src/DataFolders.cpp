/*
 * Works out where the program's data, its importer and the user's data live, and whether a folder
 * may be written into. Paths are built as strings with "/" separators, and an empty string from
 * UserDir means no user folder could be found.
 */
#include "DataFolders.h"

#include "PlatformFiles.h"
#include "utils.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <cstdlib>
#include <sys/stat.h>
#ifdef _WIN32
#include "WindowsFolders.h"

#include <io.h> // W_OK, X_OK
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace DataFolders {

std::string ExecutableDir() {
    const std::string folder =
        WStr2FileName(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
    // An executable path with no folder part falls back to the current directory.
    return folder.empty() ? std::string(".") : folder;
}

std::string ProgramDir(const std::string& exec_dir) {
    return exec_dir + "/../share/zorvane";
}

std::string Importer(const std::string& exec_dir) {
#ifdef _WIN32
    return exec_dir + "/zorvane-import.exe";
#else
    return exec_dir + "/zorvane-import";
#endif
}

bool MayWriteIn(const std::string& dir) {
    if (PlatformFiles::Access(dir, W_OK | X_OK) != 0)
        return false;
    PlatformFiles::Status info;
    // Subfolders are checked only where they exist, so one not yet made does not count against the
    // folder.
    for (const char* sub : {"/exams", "/images"})
        if (PlatformFiles::GetStatus(dir + sub, info) == 0 &&
            PlatformFiles::Access(dir + sub, W_OK | X_OK) != 0)
            return false;
    return true;
}

std::string UserDir() {
#ifdef _WIN32
    return WindowsFolders::UserDataDir();
#else
    // A relative XDG_DATA_HOME is invalid and ignored, as the desktop's rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/zorvane";
    std::string home;
    // HOME is used only when absolute, otherwise the password database's home for the current
    // user; with neither absolute, no user folder is given.
    if (const char* env = std::getenv("HOME"); env && env[0] == '/')
        home = env;
    else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        home = entry->pw_dir;
    if (home.empty() || home[0] != '/')
        return std::string();
    return home + "/.local/share/zorvane";
#endif
}

} // namespace DataFolders
