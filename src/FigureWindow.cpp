#include "FigureWindow.h"

#include "Accessibility.h"
#include "GuardedFile.h"
#include "PngHeader.h"
#include "QuestionFrame.h"
#include "utils.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdint>

namespace {

// Far more than any figure needs; a picture of more pixels would take
// hundreds of megabytes once decoded.
constexpr std::uint64_t kFigurePixelLimit = 40'000'000;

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
    if (!PngHeader::Size(bytes, width, height) || width == 0 || height == 0)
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

// Between the question window and its figure.
const int kGap = 12;
// White around the drawing inside its window: the window is its paper.
const int kPadding = 6;
// Figures up to this size are drawn with small labels; they are enlarged.
const double kSmallFigure = 600.0;
// The published figures' labels are about 31 of their pixels high: at this
// scale about 10, as high as the digits of a desktop's usual 10-point text.
const double kLegible = 0.32;
// Channels at least this bright are the paper a figure is drawn on; below
// this alpha, no paper at all.
const unsigned char kPaper = 240;
const unsigned char kClear = 16;

// The desktop's text size against the program's 12 points, where larger.
double TextFactor() {
    return std::max(1.0, QuestionFrame::TextFont(wxFONTWEIGHT_NORMAL).GetPointSize() / 12.0);
}

} // namespace

double FigureWindow::PreferredScale(const wxSize& image) {
    const int longer = std::max(image.GetWidth(), image.GetHeight());
    if (longer <= 0)
        return 1.0;
    return std::max(1.0, std::min(2.0, kSmallFigure / longer)) * TextFactor();
}

double FigureWindow::LeastScale() {
    return kLegible * TextFactor();
}

wxRect FigureWindow::DrawingBounds(const wxImage& image) {
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    const bool masked = image.HasMask();
    const unsigned char mask[3] = {image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue()};
    const auto paper = [&](std::size_t i) {
        const unsigned char* pixel = rgb + 3 * i;
        if ((alpha && alpha[i] < kClear) ||
            (masked && pixel[0] == mask[0] && pixel[1] == mask[1] && pixel[2] == mask[2]))
            return true;
        return pixel[0] >= kPaper && pixel[1] >= kPaper && pixel[2] >= kPaper;
    };
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!paper(static_cast<std::size_t>(y) * width + x)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return wxRect(0, 0, width, height);
    return wxRect(left, top, right - left + 1, bottom - top + 1);
}

FigureWindow::Arrangement FigureWindow::Arrange(const wxRect& area, const wxRect& question,
                                                const std::vector<wxRect>& keep,
                                                const std::vector<wxRect>& rather,
                                                const wxSize& image, const wxSize& frame,
                                                double preferred, double least) {
    const double w = std::max(1, image.GetWidth());
    const double h = std::max(1, image.GetHeight());
    // The scale at which the figure's window is at most width by height.
    const auto fit = [&](int width, int height) {
        return std::min((width - frame.GetWidth()) / w, (height - frame.GetHeight()) / h);
    };
    // Not below a pixel, however small the screen.
    const double largest =
        std::max(1 / std::max(w, h), std::min(preferred, fit(area.GetWidth(), area.GetHeight())));
    least = std::min(least, largest);
    const int right_room = area.GetRight() - question.GetRight() - kGap;
    const int left_room = question.GetLeft() - area.GetLeft() - kGap;
    const bool right_first = right_room >= left_room;

    // Parts of the screen a figure is kept clear of: a little larger than
    // the parts themselves, so that it does not touch them.
    const auto margins = [](std::vector<wxRect> parts) {
        for (wxRect& part : parts)
            part.Inflate(kGap / 2);
        return parts;
    };
    // The places of a figure at one scale, best first: next to the question
    // window where it fits there, else at the screen's edge; on the side with
    // more room first; level with the window's top, at the top or the bottom
    // of the screen, or just above or below one of the parts to keep clear.
    const auto places = [&](double scale, const std::vector<wxRect>& clear) {
        const wxSize size(static_cast<int>(w * scale) + frame.GetWidth(),
                          static_cast<int>(h * scale) + frame.GetHeight());
        std::vector<int> ys = {question.y, area.y, area.GetBottom() + 1 - size.y};
        for (const wxRect& part : clear) {
            ys.push_back(part.GetBottom() + 1);
            ys.push_back(part.y - size.y);
        }
        std::vector<wxRect> found;
        for (const bool right : {right_first, !right_first}) {
            const int x =
                right ? std::min(question.GetRight() + 1 + kGap, area.GetRight() + 1 - size.x)
                      : std::max(question.GetLeft() - kGap - size.x, area.GetLeft());
            for (const int y : ys)
                found.push_back(QuestionFrame::KeepInside(wxRect(wxPoint(x, y), size), area));
        }
        return found;
    };
    // How much of the parts a place covers.
    const auto covered = [](const wxRect& place, const std::vector<wxRect>& parts) {
        long long pixels = 0;
        for (const wxRect& part : parts) {
            const wxRect both = place.Intersect(part);
            pixels += static_cast<long long>(both.width) * both.height;
        }
        return pixels;
    };
    // Scales to try, largest first: the whole room of either side exactly,
    // then steps down to the legible minimum.
    std::vector<double> scales = {largest, least, fit(right_room, area.GetHeight()),
                                  fit(left_room, area.GetHeight())};
    for (double scale = largest * 0.95; scale > least; scale *= 0.95)
        scales.push_back(scale);
    std::sort(scales.rbegin(), scales.rend());
    // The largest figure, not below the legible minimum, covering none of the parts.
    const auto largest_clear_of = [&](const std::vector<wxRect>& parts, Arrangement& result) {
        const std::vector<wxRect> clear = margins(parts);
        for (const double scale : scales) {
            if (scale > largest || scale < least)
                continue;
            for (const wxRect& place : places(scale, clear))
                if (covered(place, clear) == 0) {
                    result = Arrangement{place, scale};
                    return true;
                }
        }
        return false;
    };

    Arrangement result{wxRect(), least};
    if (largest_clear_of({question}, result))
        return result;
    // Over the question window: clear of all that is to be kept in view
    // where that can be had, else of less and less of `rather`.
    for (std::size_t kept = rather.size() + 1; kept-- > 0;) {
        std::vector<wxRect> parts = keep;
        parts.insert(parts.end(), rather.begin(), rather.begin() + kept);
        if (largest_clear_of(parts, result))
            return result;
    }
    // Nowhere clear: the legible minimum where it covers least of what to keep.
    const std::vector<wxRect> clear = margins(keep);
    for (const wxRect& place : places(least, clear))
        if (result.figure.IsEmpty() || covered(place, clear) < covered(result.figure, clear))
            result.figure = place;
    return result;
}

FigureWindow* FigureWindow::Current() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* open = dynamic_cast<FigureWindow*>(window);
        if (open && !wxPendingDelete.Member(open))
            return open;
    }
    return nullptr;
}

void FigureWindow::CloseAll() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* open = dynamic_cast<FigureWindow*>(window))
            if (!wxPendingDelete.Member(open))
                open->Destroy();
}

void FigureWindow::Follow(QuestionFrame* question) {
    if (!Current())
        return;
    if (question->FigureName().empty())
        CloseAll();
    else
        Open(question->FigureName(), question->FigureFile(), question);
}

FigureWindow* FigureWindow::Open(const wxString& title, const std::string& filename,
                                 QuestionFrame* question) {
    FigureWindow* open = Current();
    if (open && open->filename == filename) {
        if (open->IsIconized())
            open->Iconize(false);
        const bool same_question = open->owner == question;
        open->owner = question;
        open->PlaceBeside(question);
        if (same_question) {
            // Asked for again: the student wants to look at it.
            open->Raise();
            open->TakeFocus();
        }
        return open;
    }
    if (open)
        open->Destroy();
    auto* figure = new FigureWindow(title, filename, question);
    figure->ShowWithoutActivating();
    return figure;
}

FigureWindow::FigureWindow(const wxString& title, const std::string& a_filename,
                           QuestionFrame* question)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              wxASCII_STR(wxFrameNameStr)),
      filename(a_filename), owner(question) {
    SetFont(QuestionFrame::TextFont(wxFONTWEIGHT_NORMAL));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The panel takes the keyboard for the window when asked to.
    picture = new wxPanel(this, wxID_ANY);
    sizer->Add(picture, 1, wxEXPAND, 0);
    SetSizer(sizer);

    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    const std::string problem = LoadFigure(filename, image);
    if (!problem.empty()) {
        // A figure that cannot be shown is reported in the window, in its place.
        auto* problem_sizer = new wxBoxSizer(wxVERTICAL);
        auto* problem_st = new wxStaticText(picture, wxID_ANY, wxEmptyString);
        problem_st->SetLabelText(L"This figure cannot be shown.\n" + FileName2WStr(filename) +
                                 L": " + Str2WStr(problem));
        problem_sizer->Add(problem_st, 0, wxALL, FromDIP(12));
        picture->SetSizer(problem_sizer);
        sizer->SetSizeHints(this);
    } else {
        drawing = image.GetSubImage(DrawingBounds(image));
        // White as the paper the figure is drawn on, in any theme.
        picture->SetBackgroundColour(*wxWHITE);
        picture->SetBackgroundStyle(wxBG_STYLE_PAINT);
        picture->Connect(wxEVT_PAINT, wxPaintEventHandler(FigureWindow::OnPaintPicture), nullptr,
                         this);
        picture->Connect(wxEVT_SIZE, wxSizeEventHandler(FigureWindow::OnSizePicture), nullptr,
                         this);
        Accessibility::SetName(picture, L"Figure " + title);
        SetMinClientSize(wxSize(4 * kPadding, 4 * kPadding));
    }
    PlaceBeside(question);
    Connect(wxEVT_CHAR_HOOK, wxKeyEventHandler(FigureWindow::OnCharHook));
    Connect(wxEVT_CLOSE_WINDOW, wxCloseEventHandler(FigureWindow::OnClose));
}

void FigureWindow::PlaceBeside(QuestionFrame* question) {
    const wxRect area = wxDisplay(question).GetClientArea();
    if (!drawing.IsOk()) {
        // The message about a missing figure: at the question window's side.
        wxRect rect(GetSize());
        rect.SetPosition(question->GetRect().GetTopRight() + wxPoint(kGap, 0));
        SetSize(QuestionFrame::KeepInside(rect, area));
        return;
    }
    // What a frame adds around its client area, as the question window shows
    // it: the same for this window, and known whether or not it is shown.
    const wxSize decorations = question->GetSize() - question->GetClientSize();
    const wxSize frame(std::max(0, decorations.GetWidth()) + 2 * kPadding,
                       std::max(0, decorations.GetHeight()) + 2 * kPadding);
    const wxSize size = drawing.GetSize();
    const Arrangement arrangement =
        Arrange(area, question->GetRect(), question->ChoicesAndButtons(), question->QuestionTexts(),
                size, frame, PreferredScale(size), LeastScale());
    SetSize(arrangement.figure);
}

wxRect FigureWindow::PictureRect() const {
    const wxSize room = picture->GetClientSize() - wxSize(2 * kPadding, 2 * kPadding);
    if (!drawing.IsOk() || room.GetWidth() <= 0 || room.GetHeight() <= 0)
        return wxRect();
    const double scale = std::min(static_cast<double>(room.GetWidth()) / drawing.GetWidth(),
                                  static_cast<double>(room.GetHeight()) / drawing.GetHeight());
    const wxSize size(std::max(1, static_cast<int>(drawing.GetWidth() * scale)),
                      std::max(1, static_cast<int>(drawing.GetHeight() * scale)));
    const wxSize client = picture->GetClientSize();
    return wxRect(wxPoint((client.GetWidth() - size.GetWidth()) / 2,
                          (client.GetHeight() - size.GetHeight()) / 2),
                  size);
}

void FigureWindow::OnPaintPicture(wxPaintEvent&) {
    wxPaintDC dc(picture);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxRect where = PictureRect();
    if (where.IsEmpty())
        return;
    if (!shown.IsOk() || shown.GetSize() != where.GetSize())
        shown = wxBitmap(drawing.Scale(where.GetWidth(), where.GetHeight(), wxIMAGE_QUALITY_HIGH));
    dc.DrawBitmap(shown, where.GetPosition());
}

void FigureWindow::OnSizePicture(wxSizeEvent& event) {
    picture->Refresh();
    event.Skip();
}

void FigureWindow::TakeFocus() {
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && wxGetTopLevelParent(focus) != this)
        came_from = focus;
    picture->SetFocus();
}

void FigureWindow::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        Close();
        return;
    }
    // The choice keys, Enter and the page keys answer the question here too.
    if (owner && owner->HandleTestKey(event))
        return;
    event.Skip();
}

void FigureWindow::OnClose(wxCloseEvent& event) {
    if (came_from)
        came_from->SetFocus();
    event.Skip(); // closed and destroyed as usual
}
