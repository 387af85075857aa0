#pragma once

#include <wx/string.h>

class wxWindow;

// What a screen reader says about a control, where the control's own label
// does not say enough (a "..." button, a mark on a choice). Each platform
// reaches its accessibility interface differently; this is the one place
// that knows how.
namespace Accessibility {

void SetName(wxWindow* window, const wxString& name);
void SetDescription(wxWindow* window, const wxString& description);

} // namespace Accessibility
