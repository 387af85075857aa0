/*
 * Derives the text font from the desktop's default GUI font size, never below 12 points, in the
 * default family.
 */
#include "WindowStyle.h"

#include <wx/settings.h>

#include <algorithm>

namespace WindowStyle {

wxFont TextFont(wxFontWeight weight) {
    const int desktop = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize();
    return wxFont(std::max(12, desktop), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, weight, false,
                  wxEmptyString);
}

} // namespace WindowStyle
