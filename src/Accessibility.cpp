#include "Accessibility.h"

#include <wx/window.h>

#if wxUSE_ACCESSIBILITY
#include <wx/access.h>
#endif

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

#elif wxUSE_ACCESSIBILITY

// On Windows the toolkit answers screen readers through a window's
// wxAccessible; this one gives the name and description it was told and
// leaves everything else to the control's own.
namespace {
class TextAccessible : public wxAccessible {
public:
    explicit TextAccessible(wxWindow* window) : wxAccessible(window) {}

    wxAccStatus GetName(int child, wxString* text) override { return Give(child, name, text); }
    wxAccStatus GetDescription(int child, wxString* text) override {
        return Give(child, description, text);
    }

    wxString name;
    wxString description;

private:
    static wxAccStatus Give(int child, const wxString& value, wxString* text) {
        if (child != wxACC_SELF || value.empty())
            return wxACC_NOT_IMPLEMENTED;
        *text = value;
        return wxACC_OK;
    }
};

// The window owns its wxAccessible.
TextAccessible* AccessibleOf(wxWindow* window) {
    if (auto* accessible = dynamic_cast<TextAccessible*>(window->GetAccessible()))
        return accessible;
    auto* accessible = new TextAccessible(window);
    window->SetAccessible(accessible);
    return accessible;
}
} // namespace

void SetName(wxWindow* window, const wxString& name) {
    AccessibleOf(window)->name = name;
}

void SetDescription(wxWindow* window, const wxString& description) {
    AccessibleOf(window)->description = description;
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
