#pragma once

#include <wx/string.h>

#include <string>

// File names go through the toolkit's own file-name conversion, so that a
// name chosen in a dialog opens the file it names.
wxString FileName2WStr(const std::string& filename);
std::string WStr2FileName(const wxString& filename);
