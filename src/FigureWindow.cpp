#include "FigureWindow.h"

#include "utils.h"

#include <wx/bitmap.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <algorithm>

FigureWindow::FigureWindow(const wxString& title, const std::string& filename)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              wxASCII_STR(wxFrameNameStr)) {
    SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                   wxEmptyString));
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // A missing or broken image is reported by the toolkit's own log; the
    // window still opens, empty.
    wxImage image(FileName2WStr(filename), wxBITMAP_TYPE_PNG);
    if (image.IsOk()) {
        // The figure is shown at its own size unless that would not fit on the screen.
        const wxRect screen = wxDisplay(this).GetClientArea();
        const double scale = std::min({1.0, screen.GetWidth() * 0.9 / image.GetWidth(),
                                       screen.GetHeight() * 0.85 / image.GetHeight()});
        if (scale < 1.0)
            image.Rescale(static_cast<int>(image.GetWidth() * scale),
                          static_cast<int>(image.GetHeight() * scale), wxIMAGE_QUALITY_HIGH);
    }
    auto* picture =
        new wxStaticBitmap(this, wxID_ANY, image.IsOk() ? wxBitmap(image) : wxBitmap(),
                           wxDefaultPosition, wxDefaultSize, 0, wxASCII_STR(wxStaticBitmapNameStr));
    sizer->Add(picture, 0, 0, 0);

    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Centre(wxBOTH);
}
