#include "DataFolders.h"

#include <cstdlib>
#ifdef _WIN32
#include "WindowsFolders.h"
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace DataFolders {

std::string ProgramDir(const std::string& exec_dir) {
    return exec_dir + "/../share/zorvane";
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
