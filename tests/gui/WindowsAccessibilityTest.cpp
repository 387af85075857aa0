// On Windows, screen readers ask the toolkit's wxAccessible of a control for
// its name and description.

#include "GuiTest.h"

#include "Accessibility.h"

#include <wx/access.h>
#include <wx/button.h>
#include <wx/frame.h>

using WindowsAccessibility = GuiTest;

TEST_F(WindowsAccessibility, NameAndDescriptionAreWhatScreenReadersAreTold) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"Zorvane");
    auto* button = new wxButton(frame, wxID_ANY, L"...");
    auto* plain = new wxButton(frame, wxID_ANY, L"Next");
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
    EXPECT_EQ(plain->GetAccessible(), nullptr);
    frame->Destroy();
}
