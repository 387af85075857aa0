/*
 * Holds the last chosen file's folder for this run; StartFolder offers it while it still exists on
 * disk, else the home folder.
 */
#include "FileChooser.h"

#include <wx/filename.h>
#include <wx/utils.h>

namespace FileChooser {

namespace {
wxString last_folder;
} // namespace

wxString StartFolder() {
    if (!last_folder.empty() && wxFileName::DirExists(last_folder))
        return last_folder;
    return wxGetHomeDir();
}

void Remember(const wxString& path) {
    const wxString folder = wxFileName(path).GetPath();
    // A bare file name has no folder part, so the last folder stays.
    if (!folder.empty())
        last_folder = folder;
}

void Forget() {
    last_folder.clear();
}

} // namespace FileChooser
