/*
 * Loads an icon bundle by name: on Windows from the executable's icon resources, elsewhere by
 * decoding every compiled-in PNG image whose resource name matches.
 */
#include "IconResource.h"

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>

#ifdef __WXMSW__

// Windows carries icons as resources of the executable, every size in one.
std::unique_ptr<wxIconBundle> IconResource::Load(const std::string& name) {
    return std::make_unique<wxIconBundle>(wxString::FromUTF8(name.c_str()), nullptr);
}

#else

std::unique_ptr<wxIconBundle> IconResource::Load(const std::string& name) {
    // Added only when missing, so repeated loads register the handler once.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    auto bundle = std::make_unique<wxIconBundle>();
    // Stops at the null entry; several images may share a name, one per size.
    for (const Image* image = images; image->resource; ++image) {
        if (name != image->resource)
            continue;
        const wxBitmap bitmap = wxBitmap::NewFromPNGData(image->png, image->size);
        // An image that fails to decode is skipped.
        if (!bitmap.IsOk())
            continue;
        wxIcon icon;
        icon.CopyFromBitmap(bitmap);
        bundle->AddIcon(icon);
    }
    return bundle;
}

#endif
