#include "WindowsFolders.h"

#include <wx/stdpaths.h>

namespace WindowsFolders {

std::string UserDataDir() {
    // Named here, not by the application's name, which is the executable's:
    // the program and the importer share the folder.
    const wxString folder = wxStandardPaths::Get().GetUserConfigDir() + L"\\Zorvane";
    const wxScopedCharBuffer utf8 = folder.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

} // namespace WindowsFolders
