/*
 * Resolves the executable, program, importer and user data folders, and tests write access to a
 * data folder, through PlatformFiles so that each system's path rules apply.
 */
#include "DataFolders.h"

#include "FileNames.h"
#include "PlatformFiles.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <cstdlib>
#include <sys/stat.h>

namespace DataFolders {

std::string ExecutableDir() {
    const std::string folder =
        WStr2FileName(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
    // An executable path with no folder part gives an empty result, which falls back to the
    // current folder.
    return folder.empty() ? std::string(".") : folder;
}

std::string ProgramDir(const std::string& exec_dir) {
    return exec_dir + "/../share/zorvane";
}

std::string Importer(const std::string& exec_dir) {
    return PlatformFiles::ProgramFile(exec_dir, "zorvane-import");
}

bool MayWriteIn(const std::string& dir) {
    if (PlatformFiles::Access(dir, W_OK | X_OK) != 0)
        return false;
    PlatformFiles::Status info;
    // A missing subfolder passes the test; one that exists must also let this user add files.
    for (const char* sub : {"/exams", "/images"})
        if (PlatformFiles::GetStatus(dir + sub, info) == 0 &&
            PlatformFiles::Access(dir + sub, W_OK | X_OK) != 0)
            return false;
    return true;
}

std::string UserDir() {
    return PlatformFiles::UserDataFolder();
}

} // namespace DataFolders
