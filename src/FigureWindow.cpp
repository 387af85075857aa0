#include "FigureWindow.h"

#include "Accessibility.h"
#include "GuardedFile.h"
#include "QuestionFrame.h"
#include "utils.h"

#include <wx/bitmap.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdint>

namespace {

// Far more than any figure needs; a picture of more pixels would take
// hundreds of megabytes once decoded.
constexpr std::uint64_t kFigurePixelLimit = 40'000'000;

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The picture's size as a PNG file's header (its first chunk, IHDR) gives it;
// false when the bytes do not start as a PNG file does.
bool PngSize(const std::string& bytes, std::uint32_t& width, std::uint32_t& height) {
    static const char signature[] = "\x89PNG\r\n\x1A\n";
    if (bytes.size() < 24 || bytes.compare(0, 8, signature, 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return false;
    width = BigEndian32(bytes, 16);
    height = BigEndian32(bytes, 20);
    return width > 0 && height > 0;
}

// Reads and decodes the figure; returns why it cannot be shown, or nothing.
// The size is checked from the header, before anything is decoded.
std::string LoadFigure(const std::string& filename, wxImage& image) {
    std::string bytes;
    try {
        bytes = GuardedFile::Read(filename, GuardedFile::kFigureLimit);
    } catch (const GuardedFile::Error& error) {
        return error.what();
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!PngSize(bytes, width, height))
        return "not a PNG image";
    if (static_cast<std::uint64_t>(width) * height > kFigurePixelLimit)
        return "a picture of " + std::to_string(width) + " by " + std::to_string(height) +
               " pixels, more than the " + std::to_string(kFigurePixelLimit / 1'000'000) +
               " megapixels a figure may have";
    // The message here says what failed; the toolkit's own would be a second one.
    wxLogNull quiet;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG) || !image.IsOk())
        return "a damaged PNG image";
    return std::string();
}

} // namespace

namespace {

// Between the question window and its figure.
const int kGap = 12;
// Figures up to this size are drawn with small labels; they are enlarged.
const double kSmallFigure = 600.0;

} // namespace

double FigureWindow::PreferredScale(const wxSize& image) {
    const int longer = std::max(image.GetWidth(), image.GetHeight());
    if (longer <= 0)
        return 1.0;
    const double text = QuestionFrame::TextFont(wxFONTWEIGHT_NORMAL).GetPointSize() / 12.0;
    return std::max(1.0, std::min(2.0, kSmallFigure / longer)) * std::max(1.0, text);
}

double FigureWindow::LeastScale(const wxSize& image) {
    // Small figures' labels are unreadable below their own size; the large
    // ones' stay readable down to about half.
    return std::max(image.GetWidth(), image.GetHeight()) < kSmallFigure ? 1.0 : 0.4;
}

FigureWindow::Arrangement FigureWindow::Arrange(const wxRect& area, const wxRect& question,
                                                const wxSize& image, const wxSize& frame,
                                                double preferred, double least) {
    const double w = std::max(1, image.GetWidth());
    const double h = std::max(1, image.GetHeight());
    // The scale at which the figure fits into `room` pixels of width.
    const auto fit = [&](int room) { return (room - frame.GetWidth()) / w; };
    const double screen =
        std::min(fit(area.GetWidth()), (area.GetHeight() - frame.GetHeight()) / h);
    preferred = std::min(preferred, screen);
    least = std::min(least, preferred);

    const int right = area.GetRight() - question.GetRight() - kGap;
    const int left = question.GetLeft() - area.GetLeft() - kGap;
    const int aside = area.GetWidth() - question.GetWidth() - kGap;
    const bool to_right = right >= left;

    // Beside the window where it stands, or beside it moved to the screen's
    // edge when that gives the figure clearly more room.
    const double in_place = std::min(preferred, fit(std::max(left, right)));
    const double moved = std::min(preferred, fit(aside));
    Arrangement result{wxRect(), question, in_place};
    bool move = false;
    if (in_place >= preferred) {
        result.scale = preferred;
    } else if (moved >= least && moved > in_place * 1.25) {
        move = true;
        result.scale = moved;
    } else if (in_place < least) {
        // Covers the question window's edge only where the figure would
        // otherwise be too small to read.
        move = true;
        result.scale = std::max(moved, least);
    }
    const wxSize size(static_cast<int>(w * result.scale) + frame.GetWidth(),
                      static_cast<int>(h * result.scale) + frame.GetHeight());
    int x = to_right ? question.GetRight() + 1 + kGap : question.GetLeft() - kGap - size.x;
    if (move) {
        if (to_right) {
            x = area.GetRight() + 1 - size.x;
            result.question.x =
                std::max(area.GetLeft(), std::min(question.x, x - kGap - question.GetWidth()));
        } else {
            x = area.GetLeft();
            result.question.x = std::min(area.GetRight() + 1 - question.GetWidth(),
                                         std::max(question.x, x + size.x + kGap));
        }
    }
    result.figure = QuestionFrame::KeepInside(wxRect(wxPoint(x, question.y), size), area);
    return result;
}

FigureWindow::FigureWindow(const wxString& title, const std::string& filename, wxWindow* question)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              wxASCII_STR(wxFrameNameStr)),
      came_from(wxWindow::FindFocus()) {
    SetFont(QuestionFrame::TextFont(wxFONTWEIGHT_NORMAL));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The panel takes the keyboard for the window; the picture cannot.
    auto* panel = new wxPanel(this, wxID_ANY);
    auto* panel_sizer = new wxBoxSizer(wxVERTICAL);

    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // A figure that cannot be shown is reported in the window, in its place.
    wxImage image;
    const std::string problem = LoadFigure(filename, image);
    const wxRect area = wxDisplay(question ? question : this).GetClientArea();
    Arrangement arrangement{wxRect(), wxRect(), 1.0};
    if (image.IsOk()) {
        const wxSize size = image.GetSize();
        // What the frame adds around its content: known once it exists.
        const wxSize frame = GetSize() - GetClientSize();
        const wxSize extra(std::max(0, frame.GetWidth()), std::max(0, frame.GetHeight()));
        if (question) {
            arrangement = Arrange(area, question->GetRect(), size, extra, PreferredScale(size),
                                  LeastScale(size));
        } else {
            const double screen = std::min(area.GetWidth() * 0.9 / size.GetWidth(),
                                           area.GetHeight() * 0.85 / size.GetHeight());
            arrangement.scale = std::min(PreferredScale(size), screen);
        }
        if (arrangement.scale != 1.0)
            image.Rescale(std::max(1, static_cast<int>(size.GetWidth() * arrangement.scale)),
                          std::max(1, static_cast<int>(size.GetHeight() * arrangement.scale)),
                          wxIMAGE_QUALITY_HIGH);
    }
    if (problem.empty()) {
        picture = new wxStaticBitmap(panel, wxID_ANY, wxBitmap(image), wxDefaultPosition,
                                     wxDefaultSize, 0, wxASCII_STR(wxStaticBitmapNameStr));
        Accessibility::SetName(picture, L"Figure " + title);
        panel_sizer->Add(picture, 0, 0, 0);
    } else {
        auto* problem_st = new wxStaticText(panel, wxID_ANY, wxEmptyString);
        problem_st->SetLabelText(L"This figure cannot be shown.\n" + FileName2WStr(filename) +
                                 L": " + Str2WStr(problem));
        panel_sizer->Add(problem_st, 0, wxALL, 12);
        picture = problem_st;
    }
    panel->SetSizer(panel_sizer);
    sizer->Add(panel, 1, wxEXPAND, 0);

    SetSizer(sizer);
    sizer->SetSizeHints(this);
    if (question && image.IsOk()) {
        if (arrangement.question != question->GetRect())
            question->Move(arrangement.question.GetPosition());
        Move(arrangement.figure.GetPosition());
    } else {
        Centre(wxBOTH);
    }

    Connect(wxEVT_CHAR_HOOK, wxKeyEventHandler(FigureWindow::OnCharHook));
    Connect(wxEVT_CLOSE_WINDOW, wxCloseEventHandler(FigureWindow::OnClose));
}

bool FigureWindow::Show(bool show) {
    const bool changed = wxFrame::Show(show);
    if (show)
        picture->GetParent()->SetFocus();
    return changed;
}

void FigureWindow::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        Close();
        return;
    }
    event.Skip();
}

void FigureWindow::OnClose(wxCloseEvent& event) {
    if (came_from)
        came_from->SetFocus();
    event.Skip(); // closed and destroyed as usual
}
