#include "Accessibility.h"

#include <wx/control.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>
#include <vector>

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
// The widget a screen reader meets: a list or a text area scrolls inside a
// frame of its own, and only the inner part takes the keyboard.
GtkWidget* FocusedPart(GtkWidget* widget) {
    if (widget && GTK_IS_SCROLLED_WINDOW(widget))
        if (GtkWidget* inner = gtk_bin_get_child(GTK_BIN(widget)))
            return inner;
    return widget;
}

AtkObject* AccessibleOf(wxWindow* window) {
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

wxString FromAtk(const gchar* text) {
    return text ? wxString::FromUTF8(text) : wxString();
}
} // namespace

void SetName(wxWindow* window, const wxString& name) {
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (!widget)
        return;
    atk_object_set_name(gtk_widget_get_accessible(widget), name.utf8_str());
    if (GtkWidget* inner = FocusedPart(widget); inner != widget)
        atk_object_set_name(gtk_widget_get_accessible(inner), name.utf8_str());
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

// GTK takes a label's "mnemonic widget" for the control it labels; the
// toolkit sets it to the control that follows the text in the keyboard's
// order. Screen readers read it when they first ask, so it is put right
// before that can happen.
namespace {
struct Labelling {
    wxWeakRef<wxWindow> label;
    wxWeakRef<wxWindow> target;
    bool labels_nothing;
};
std::vector<Labelling> labellings;

void Apply(const Labelling& labelling) {
    auto* widget = static_cast<GtkWidget*>(labelling.label->GetHandle());
    if (widget && GTK_IS_FRAME(widget))
        widget = gtk_frame_get_label_widget(GTK_FRAME(widget));
    if (!widget || !GTK_IS_LABEL(widget))
        return;
    GtkWidget* labelled = labelling.labels_nothing
                              ? nullptr
                              : FocusedPart(static_cast<GtkWidget*>(labelling.target->GetHandle()));
    if (gtk_label_get_mnemonic_widget(GTK_LABEL(widget)) != labelled)
        gtk_label_set_mnemonic_widget(GTK_LABEL(widget), labelled);
}
} // namespace

void SetLabelFor(wxWindow* label, wxWindow* target) {
    labellings.push_back(Labelling{label, target, target == nullptr});
    Apply(labellings.back());
}

void KeepLabels() {
    // Windows closed since are forgotten.
    labellings.erase(std::remove_if(labellings.begin(), labellings.end(),
                                    [](const Labelling& labelling) {
                                        return !labelling.label ||
                                               (!labelling.labels_nothing && !labelling.target);
                                    }),
                     labellings.end());
    for (const Labelling& labelling : labellings)
        Apply(labelling);
}

// A named panel is a group to a screen reader.
void MakeGroup(wxWindow* window, const wxString& name) {
    SetName(window, name);
}

void MakeDialog(wxWindow* window) {
    if (AtkObject* accessible = AccessibleOf(window))
        atk_object_set_role(accessible, ATK_ROLE_DIALOG);
}

void MakeImage(wxWindow* window) {
    if (AtkObject* accessible = AccessibleOf(window))
        atk_object_set_role(accessible, ATK_ROLE_IMAGE);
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

void Speak(wxWindow* text, const wxString& message) {
    if (AtkObject* accessible = AccessibleOf(text)) {
        atk_object_set_name(accessible, message.utf8_str());
        atk_object_notify_state_change(accessible, ATK_STATE_SHOWING, TRUE);
    }
}

void Announce(wxControl* text, const wxString& message) {
    text->SetLabelText(message);
    Speak(text, message);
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
    wxAccStatus GetRole(int child, wxAccRole* a_role) override {
        if (child != wxACC_SELF || role == wxROLE_NONE)
            return wxACC_NOT_IMPLEMENTED;
        *a_role = role;
        return wxACC_OK;
    }

    wxString name;
    wxString description;
    wxAccRole role = wxROLE_NONE; // none: the control's own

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

// Windows keeps no relation between a label and its control: a list or text
// box without a name of its own is named after the text before it. So the
// label's text becomes the name of the control it labels, and a text that
// labels nothing needs nothing: every list and text box is named.
void SetLabelFor(wxWindow* label, wxWindow* target) {
    if (target && AccessibleOf(target)->name.empty())
        AccessibleOf(target)->name = wxControl::RemoveMnemonics(label->GetLabel());
}

void KeepLabels() {}

void MakeGroup(wxWindow* window, const wxString& name) {
    AccessibleOf(window)->name = name;
    AccessibleOf(window)->role = wxROLE_SYSTEM_GROUPING;
}

void MakeNotification(wxWindow* text) {
    AccessibleOf(text)->role = wxROLE_SYSTEM_ALERT;
}

void MakeDialog(wxWindow* window) {
    AccessibleOf(window)->role = wxROLE_SYSTEM_DIALOG;
}

void MakeImage(wxWindow* window) {
    AccessibleOf(window)->role = wxROLE_SYSTEM_GRAPHIC;
}

bool IsNotification(wxWindow* text) {
    return AccessibleOf(text)->role == wxROLE_SYSTEM_ALERT;
}

// A screen reader speaks an alert whose name changes.
void Speak(wxWindow* text, const wxString& message) {
    AccessibleOf(text)->name = message;
    wxAccessible::NotifyEvent(wxACC_EVENT_OBJECT_NAMECHANGE, text, wxOBJID_CLIENT, wxACC_SELF);
}

void Announce(wxControl* text, const wxString& message) {
    text->SetLabelText(message);
    Speak(text, message);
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
void SetLabelFor(wxWindow*, wxWindow*) {}
void KeepLabels() {}
void MakeGroup(wxWindow* window, const wxString& name) {
    window->SetName(name);
}
void MakeNotification(wxWindow*) {}
void MakeDialog(wxWindow*) {}
void MakeImage(wxWindow*) {}
bool IsNotification(wxWindow*) {
    return false;
}
void Speak(wxWindow*, const wxString&) {}
void Announce(wxControl* text, const wxString& message) {
    text->SetLabelText(message);
}

#endif

} // namespace Accessibility
