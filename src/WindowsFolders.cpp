#include "WindowsFolders.h"

#include <wx/stdpaths.h>
#include <wx/utils.h>

namespace WindowsFolders {

std::string UserDataDir() {
    // Named here, not by the application's name, which is the executable's:
    // the program and the importer share the folder.
    // %APPDATA% is that folder; the system's answer serves where it is unset.
    wxString base;
    if (!wxGetEnv(L"APPDATA", &base) || base.empty())
        base = wxStandardPaths::Get().GetUserConfigDir();
    const wxString folder = base + L"\\Zorvane";
    const wxScopedCharBuffer utf8 = folder.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

} // namespace WindowsFolders
