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

// Makes `label` what a screen reader gives as the label of `target`, or of
// nothing when target is null. The toolkit takes a text for the label of the
// next control in the keyboard's order, which is wrong wherever the text is a
// score, a verdict or a hint; every window says which of its texts label what.
// The toolkit guesses again whenever it orders a window's controls, at idle
// time: KeepLabels, called after each idle time, puts back what was said here.
void SetLabelFor(wxWindow* label, wxWindow* target);
void KeepLabels();

// A group of controls whose name a screen reader says when the keyboard
// enters it, before the control that has the keyboard.
void MakeGroup(wxWindow* window, const wxString& name);

// A window that a screen reader presents as a dialog: as it opens, it says
// the window's texts that label nothing (a summary, a progress line) after its
// title, before the control that has the keyboard.
void MakeDialog(wxWindow* window);
// A drawn control that shows a picture: a screen reader says its name.
void MakeImage(wxWindow* window);

// A text that a screen reader speaks when it changes, wherever the focus is:
// made once after the control is created, then each new text goes through
// Announce, which shows and says it, or Speak, which says a message and
// leaves the text shown as it is.
void MakeNotification(wxWindow* text);
bool IsNotification(wxWindow* text);
void Announce(wxControl* text, const wxString& message);
void Speak(wxWindow* text, const wxString& message);

} // namespace Accessibility
