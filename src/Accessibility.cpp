#include "Accessibility.h"

#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace Accessibility {

#ifdef __WXGTK__

// The toolkit has no accessibility classes on GTK: ATK is reached through
// the control's own widget.
namespace {
AtkObject* AccessibleOf(wxWindow* window) {
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}
} // namespace

void SetName(wxWindow* window, const wxString& name) {
    if (AtkObject* accessible = AccessibleOf(window))
        atk_object_set_name(accessible, name.utf8_str());
}

void SetDescription(wxWindow* window, const wxString& description) {
    if (AtkObject* accessible = AccessibleOf(window))
        atk_object_set_description(accessible, description.utf8_str());
}

#else

// Elsewhere the tooltip is what screen readers read beside the label.
void SetName(wxWindow* window, const wxString& name) {
    window->SetName(name);
}
void SetDescription(wxWindow* window, const wxString& description) {
    window->SetToolTip(description);
}

#endif

} // namespace Accessibility
