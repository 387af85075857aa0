// zorvane-import: installs an official question pool publication so that
// Zorvane can open it. See zorvane-import --help.

#include "DataFolders.h"
#include "ImportCommand.h"
#include "StagedFiles.h"

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/stdpaths.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

// The program's own data folder: share/zorvane beside the folder of the executable.
std::string DefaultDataDir() {
    const wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    const wxCharBuffer folder = executable.GetPath().fn_str();
    return DataFolders::ProgramDir(folder.data() ? folder.data() : ".");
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
    const std::vector<std::string> args(argv + 1, argv + argc);
    return ImportCommand(DefaultDataDir(), DataFolders::UserDir()).Run(args, std::cout, std::cerr);
}
