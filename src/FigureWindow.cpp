#include "FigureWindow.h"

#include "GuardedFile.h"
#include "utils.h"

#include <wx/bitmap.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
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

FigureWindow::FigureWindow(const wxString& title, const std::string& filename)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              wxASCII_STR(wxFrameNameStr)) {
    SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                   wxEmptyString));
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // A figure that cannot be shown is reported in the window, in its place.
    wxImage image;
    const std::string problem = LoadFigure(filename, image);
    if (problem.empty()) {
        // The figure is shown at its own size unless that would not fit on the screen.
        const wxRect screen = wxDisplay(this).GetClientArea();
        const double scale = std::min({1.0, screen.GetWidth() * 0.9 / image.GetWidth(),
                                       screen.GetHeight() * 0.85 / image.GetHeight()});
        // A picture of one long line keeps at least one pixel across.
        if (scale < 1.0)
            image.Rescale(std::max(1, static_cast<int>(image.GetWidth() * scale)),
                          std::max(1, static_cast<int>(image.GetHeight() * scale)),
                          wxIMAGE_QUALITY_HIGH);
        auto* picture = new wxStaticBitmap(this, wxID_ANY, wxBitmap(image), wxDefaultPosition,
                                           wxDefaultSize, 0, wxASCII_STR(wxStaticBitmapNameStr));
        sizer->Add(picture, 0, 0, 0);
    } else {
        auto* problem_st = new wxStaticText(this, wxID_ANY, wxEmptyString);
        problem_st->SetLabelText(L"This figure cannot be shown.\n" + FileName2WStr(filename) +
                                 L": " + Str2WStr(problem));
        sizer->Add(problem_st, 0, wxALL, 12);
    }

    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Centre(wxBOTH);
}
