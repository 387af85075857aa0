#include "Accessibility.h"

#include <wx/control.h>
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

wxString FromAtk(const gchar* text) {
    return text ? wxString::FromUTF8(text) : wxString();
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

wxString GetName(wxWindow* window) {
    AtkObject* accessible = AccessibleOf(window);
    return accessible ? FromAtk(atk_object_get_name(accessible)) : wxString();
}

wxString GetDescription(wxWindow* window) {
    AtkObject* accessible = AccessibleOf(window);
    return accessible ? FromAtk(atk_object_get_description(accessible)) : wxString();
}

// ATK has no call to announce a text, and live regions count only in web
// content; what Orca does speak at once is a notification whose text changes
// and that then reports itself as showing.
void MakeNotification(wxWindow* text) {
    if (AtkObject* accessible = AccessibleOf(text))
        atk_object_set_role(accessible, ATK_ROLE_NOTIFICATION);
}

bool IsNotification(wxWindow* text) {
    AtkObject* accessible = AccessibleOf(text);
    return accessible && atk_object_get_role(accessible) == ATK_ROLE_NOTIFICATION;
}

void Announce(wxControl* text, const wxString& message) {
    text->SetLabelText(message);
    if (AtkObject* accessible = AccessibleOf(text)) {
        atk_object_set_name(accessible, message.utf8_str());
        atk_object_notify_state_change(accessible, ATK_STATE_SHOWING, TRUE);
    }
}

#else

// Elsewhere the tooltip is what screen readers read beside the label.
void SetName(wxWindow* window, const wxString& name) {
    window->SetName(name);
}
void SetDescription(wxWindow* window, const wxString& description) {
    window->SetToolTip(description);
}
wxString GetName(wxWindow* window) {
    return window->GetName();
}
wxString GetDescription(wxWindow* window) {
    return window->GetToolTipText();
}
void MakeNotification(wxWindow*) {}
bool IsNotification(wxWindow*) {
    return false;
}
void Announce(wxControl* text, const wxString& message) {
    text->SetLabelText(message);
}

#endif

} // namespace Accessibility
