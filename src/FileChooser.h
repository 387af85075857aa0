#pragma once

#include <wx/string.h>

// Where the program's file choosers open: in the folder of the file last
// chosen in any of them during this run, else in the user's home folder;
// never in whatever folder the program happened to start in.
namespace FileChooser {

wxString StartFolder();
// Keeps the folder of a chosen file (a full path) for the next chooser.
void Remember(const wxString& path);
// Back to the home folder, as at the start of a run.
void Forget();

} // namespace FileChooser
