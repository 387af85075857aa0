// Colours that tell something apart, measured as WCAG 2.1 defines contrast
// (relative luminance, 1.4.11: at least 3:1 for parts of graphics and
// focus indicators), in whatever theme the tests run: once as the desktop
// has it, once with GTK_THEME=Adwaita:dark (see tests/CMakeLists.txt).

#include "GuiTest.h"

#include "ProgressWindow.h"
#include "QuestionFrame.h"

#include <wx/button.h>
#include <wx/frame.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

double Channel(unsigned char value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const wxColour& colour) {
    return 0.2126 * Channel(colour.Red()) + 0.7152 * Channel(colour.Green()) +
           0.0722 * Channel(colour.Blue());
}

double Contrast(const wxColour& a, const wxColour& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class ContrastTest : public GuiTest {};

} // namespace

TEST(ContrastRatio, WcagLuminanceAsPublished) {
    EXPECT_NEAR(Contrast(*wxBLACK, *wxWHITE), 21.0, 1e-9);
    EXPECT_NEAR(Contrast(wxColour(0x77, 0x77, 0x77), *wxWHITE), 4.48, 0.01);
}

TEST_F(ContrastTest, EveryPairThatTellsSomethingApart) {
    // The backgrounds the colours are drawn on: a dialog's, and the question
    // window's, which takes its buttons' colour.
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"Contrast");
    auto* button = new wxButton(frame, wxID_ANY, L"Check Answer");
    const wxColour dialog_background = frame->GetBackgroundColour();
    const wxColour question_background = button->GetBackgroundColour();
    const char* theme = std::getenv("GTK_THEME");
    const std::string where = theme && *theme ? theme : "the default theme";
    struct Pair {
        const char* what;
        wxColour a, b;
    };
    const Pair pairs[] = {
        {"bar: right against wrong", ProgressWindow::kRightColour, ProgressWindow::kWrongColour},
        {"bar: wrong against never seen", ProgressWindow::kWrongColour,
         ProgressWindow::kNeverColour},
        {"bar: right against never seen", ProgressWindow::kRightColour,
         ProgressWindow::kNeverColour},
        {"bar outline and focus ring against the window", ProgressWindow::LineColour(),
         dialog_background},
        {"right answer's outline against the window", QuestionFrame::OutlineColour(),
         question_background},
        {"text on the right answer's highlight", *wxBLACK, QuestionFrame::HighlightColour()},
    };
    for (const Pair& pair : pairs) {
        const double ratio = Contrast(pair.a, pair.b);
        std::printf("%s, %s: %.2f:1\n", where.c_str(), pair.what, ratio);
        EXPECT_GE(ratio, 3.0) << pair.what << " in " << where;
    }
    frame->Destroy();
}
