#include "Accessibility.h"

#include <wx/control.h>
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

#elif wxUSE_ACCESSIBILITY

// On Windows the toolkit answers screen readers through a window's
// wxAccessible; this one gives the name, description and role it was told and
// leaves everything else to the control's own.
namespace {
class TextAccessible : public wxAccessible {
public:
    explicit TextAccessible(wxWindow* window) : wxAccessible(window) {}

    wxAccStatus GetName(int child, wxString* text) override { return Give(child, name, text); }
    wxAccStatus GetDescription(int child, wxString* text) override {
        return Give(child, description, text);
    }
    wxAccStatus GetRole(int child, wxAccRole* role) override {
        if (child != wxACC_SELF || !notification)
            return wxACC_NOT_IMPLEMENTED;
        *role = wxROLE_SYSTEM_ALERT;
        return wxACC_OK;
    }

    wxString name;
    wxString description;
    bool notification = false;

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

wxString GetName(wxWindow* window) {
    return AccessibleOf(window)->name;
}

wxString GetDescription(wxWindow* window) {
    return AccessibleOf(window)->description;
}

void MakeNotification(wxWindow* text) {
    AccessibleOf(text)->notification = true;
}

bool IsNotification(wxWindow* text) {
    return AccessibleOf(text)->notification;
}

// A screen reader speaks an alert whose name changes.
void Announce(wxControl* text, const wxString& message) {
    text->SetLabelText(message);
    AccessibleOf(text)->name = message;
    wxAccessible::NotifyEvent(wxACC_EVENT_OBJECT_NAMECHANGE, text, wxOBJID_CLIENT, wxACC_SELF);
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
