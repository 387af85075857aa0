#include "FigureImages.h"

#include "PictureHeader.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>

namespace {

// "T1", "T-1", "Figure T-1", "figure G7-1" as the figure name T1 or G7-1.
std::string FigureNamed(const std::string& description) {
    std::string name;
    for (char c : description)
        if (c != ' ')
            name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (const char* prefix : {"FIGURE", "FIG."})
        if (name.compare(0, std::char_traits<char>::length(prefix), prefix) == 0)
            name.erase(0, std::char_traits<char>::length(prefix));
    if (name.size() > 2 && name[1] == '-')
        name.erase(1, 1);
    return name;
}

} // namespace

FigureImages::FigureImages(const PoolDocument& document, const PublishedPool& pool) {
    const std::vector<std::string> figures = pool.Figures();
    std::vector<std::string> unnamed_figures;
    std::vector<const PoolDocument::Picture*> unnamed_pictures;
    std::vector<bool> named(figures.size(), false);

    for (const PoolDocument::Picture& picture : document.pictures) {
        if (picture.line < pool.body_line)
            continue; // a logo or a drawing of the front matter
        const auto figure =
            std::find(figures.begin(), figures.end(), FigureNamed(picture.description));
        if (figure != figures.end() && !named[figure - figures.begin()]) {
            named[figure - figures.begin()] = true;
            Add(*figure, picture);
        } else {
            unnamed_pictures.push_back(&picture);
        }
    }
    for (std::size_t i = 0; i < figures.size(); ++i)
        if (!named[i])
            unnamed_figures.push_back(figures[i]);

    if (unnamed_figures.size() == unnamed_pictures.size()) {
        for (std::size_t i = 0; i < unnamed_figures.size(); ++i)
            Add(unnamed_figures[i], *unnamed_pictures[i]);
    } else if (!unnamed_figures.empty() && !unnamed_pictures.empty()) {
        problems.push_back("the document has " + std::to_string(unnamed_pictures.size()) +
                           " unnamed pictures for " + std::to_string(unnamed_figures.size()) +
                           " figures, so they cannot be told apart");
    }
}

const std::string& FigureImages::Png(const std::string& figure) const {
    static const std::string none;
    const auto found = png.find(figure);
    return found == png.end() ? none : found->second;
}

void FigureImages::Add(const std::string& figure, const PoolDocument::Picture& picture) {
    const PictureHeader::Size size = PictureHeader::Read(picture.data);
    if (size.width * size.height > PictureHeader::kMostPixels) {
        problems.push_back("figure " + figure + ": the picture " + picture.name +
                           " is too large (" + std::to_string(size.width) + " by " +
                           std::to_string(size.height) + " pixels)");
        return;
    }
    std::string image = ConvertToPng(picture.data);
    if (image.empty())
        problems.push_back("figure " + figure + ": the picture " + picture.name +
                           " is in a format that cannot be read");
    else
        png[figure] = std::move(image);
}

std::string FigureImages::ConvertToPng(const std::string& image) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    // Only the formats whose size is known before decoding, and only sizes
    // that decode in bounded memory.
    const PictureHeader::Size size = PictureHeader::Read(image);
    const wxBitmapType type = size.format == PictureHeader::Format::kPng    ? wxBITMAP_TYPE_PNG
                              : size.format == PictureHeader::Format::kJpeg ? wxBITMAP_TYPE_JPEG
                              : size.format == PictureHeader::Format::kGif  ? wxBITMAP_TYPE_GIF
                              : size.format == PictureHeader::Format::kBmp  ? wxBITMAP_TYPE_BMP
                                                                            : wxBITMAP_TYPE_INVALID;
    if (type == wxBITMAP_TYPE_INVALID || size.width * size.height > PictureHeader::kMostPixels)
        return std::string();
    wxLogNull quiet; // an unreadable picture is reported by the caller
    wxMemoryInputStream in(image.data(), image.size());
    const wxImage decoded(in, type);
    if (!decoded.IsOk())
        return std::string();
    // A PNG is kept as it is, byte for byte; it only had to prove readable.
    if (image.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0)
        return image;
    wxMemoryOutputStream out;
    if (!decoded.SaveFile(out, wxBITMAP_TYPE_PNG))
        return std::string();
    std::string converted(out.GetSize(), '\0');
    out.CopyTo(&converted[0], converted.size());
    return converted;
}
