#pragma once

#include <wx/string.h>

class wxControl;
class wxWindow;

// What a screen reader says about a control, where the control's own label
// does not say enough (a "..." button, a mark on a choice). Each platform
// reaches its accessibility interface differently; this is the one place
// that knows how.
namespace Accessibility {

void SetName(wxWindow* window, const wxString& name);
void SetDescription(wxWindow* window, const wxString& description);
// What a screen reader is told, as set by the two above or by the toolkit.
wxString GetName(wxWindow* window);
wxString GetDescription(wxWindow* window);

// A text that a screen reader speaks when it changes, wherever the focus is:
// made once after the control is created, then each new text goes through
// Announce.
void MakeNotification(wxWindow* text);
bool IsNotification(wxWindow* text);
void Announce(wxControl* text, const wxString& message);

} // namespace Accessibility
