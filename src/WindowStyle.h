#pragma once

#include <wx/font.h>

// How every window of the program is set: one text size and one spacing.
namespace WindowStyle {

// Spacing as the desktop's guidelines give it (GNOME's): a margin at the
// window's edge, less between controls that belong together, more between
// groups. In pixels at 96 dpi: windows pass them through FromDIP.
constexpr int kMargin = 12;
constexpr int kRelated = 6;
constexpr int kGroup = 12;

// The program's text: 12 points, or the desktop's own size where a student
// has chosen a larger one.
wxFont TextFont(wxFontWeight weight = wxFONTWEIGHT_NORMAL);

} // namespace WindowStyle
