// zorvane-import: installs an official question pool publication so that
// Zorvane can open it. See zorvane-import --help.

#include "DataFolders.h"
#include "ImportCommand.h"
#include "StagedFiles.h"
#include "utils.h"

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/stdpaths.h>

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "PlatformFiles.h"

#include <windows.h>

#include <shellapi.h>
#endif

namespace {

// The program's own data folder: share/zorvane beside the folder of the executable.
std::string DefaultDataDir() {
    const wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    const std::string folder = WStr2FileName(executable.GetPath());
    return DataFolders::ProgramDir(folder.empty() ? "." : folder);
}

// The arguments after the program's name. Windows passes main() only what the
// 8-bit code page can say: there they come from the UTF-16 command line, as UTF-8.
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> args;
        for (int i = 1; i < count; ++i)
            args.push_back(PlatformFiles::Narrow(wide[i]));
        LocalFree(wide);
        return args;
    }
#endif
    return std::vector<std::string>(argv + 1, argv + argc);
}

} // namespace

int main(int argc, char** argv) {
    // The toolkit without any window: the tool runs where there is no display.
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk()) {
        std::cerr << "zorvane-import: cannot initialise wxWidgets\n";
        return 1;
    }
    // An interrupted import leaves no temporary files behind.
    StagedFiles::RemoveTemporariesOnSignal();
    const std::vector<std::string> args = Arguments(argc, argv);
    return ImportCommand(DefaultDataDir(), DataFolders::UserDir()).Run(args, std::cout, std::cerr);
}
