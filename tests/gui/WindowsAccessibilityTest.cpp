// On Windows, screen readers ask the toolkit's wxAccessible of a control for
// its name and description.

#include "GuiTest.h"

#include "Accessibility.h"

#include <wx/access.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>

using WindowsAccessibility = GuiTest;

TEST_F(WindowsAccessibility, NameAndDescriptionAreWhatScreenReadersAreTold) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"Zorvane");
    auto* button = new wxButton(frame, wxID_ANY, L"...");
    auto* plain = new wxButton(frame, wxID_ANY, L"Next");
    // The accessible object is made on the first call. A second SetName replaces the name but
    // keeps the description.
    Accessibility::SetName(button, L"Choose a needs-work list file");
    Accessibility::SetDescription(button, L"Opens a file dialog");
    Accessibility::SetName(button, L"Choose the needs-work list file");

    wxAccessible* accessible = button->GetAccessible();
    ASSERT_NE(accessible, nullptr);
    wxString text;
    EXPECT_EQ(accessible->GetName(wxACC_SELF, &text), wxACC_OK);
    EXPECT_EQ(text, L"Choose the needs-work list file");
    EXPECT_EQ(accessible->GetDescription(wxACC_SELF, &text), wxACC_OK);
    EXPECT_EQ(text, L"Opens a file dialog");
    // Anything else is the control's own answer.
    EXPECT_EQ(accessible->GetName(1, &text), wxACC_NOT_IMPLEMENTED);
    // A control given no name or description gets no accessible object.
    EXPECT_EQ(plain->GetAccessible(), nullptr);
    // Destroying the frame also destroys the controls it owns.
    frame->Destroy();
}

TEST_F(WindowsAccessibility, GroupsAndNotificationsHaveTheirRoles) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"Zorvane");
    auto* group = new wxPanel(frame, wxID_ANY);
    auto* score = new wxStaticText(frame, wxID_ANY, L"You passed with 80.0 %");
    // The group gets the grouping role and the given name; the notification gets the alert role.
    Accessibility::MakeGroup(group, L"Question 1 of 3: Which is right?");
    Accessibility::MakeNotification(score);
    // Speak sets only the accessible name, which a screen reader reads as the alert's text.
    Accessibility::Speak(score, L"You passed with 80.0 %. 28 of 35 right, all answered.");

    wxAccRole role = wxROLE_NONE;
    wxString text;
    ASSERT_NE(group->GetAccessible(), nullptr);
    EXPECT_EQ(group->GetAccessible()->GetRole(wxACC_SELF, &role), wxACC_OK);
    EXPECT_EQ(role, wxROLE_SYSTEM_GROUPING);
    EXPECT_EQ(group->GetAccessible()->GetName(wxACC_SELF, &text), wxACC_OK);
    EXPECT_EQ(text, L"Question 1 of 3: Which is right?");
    ASSERT_NE(score->GetAccessible(), nullptr);
    EXPECT_EQ(score->GetAccessible()->GetRole(wxACC_SELF, &role), wxACC_OK);
    EXPECT_EQ(role, wxROLE_SYSTEM_ALERT);
    EXPECT_EQ(score->GetAccessible()->GetName(wxACC_SELF, &text), wxACC_OK);
    EXPECT_EQ(text, L"You passed with 80.0 %. 28 of 35 right, all answered.");
    // What is spoken leaves what is shown as it was.
    EXPECT_EQ(score->GetLabel(), L"You passed with 80.0 %");
    frame->Destroy();
}
