/*
 * Matches the pictures that follow the pool body to the pool's figures and turns each matched
 * picture into a PNG file. The constructor matches in two passes: first by the figure a picture's
 * alternative text names, then the remaining pictures to the remaining figures in order. Add
 * checks each match by its header and a pixel budget before queuing it. Convert sends the whole
 * queue to one child process and reads back one record per picture, in queue order. RunChild is
 * that child's side, decoding through ConvertToPng. Unusable pictures become lines in problems; a
 * child that breaks its limits makes Convert throw.
 */
#include "FigureImages.h"

#include "GuardedFile.h"
#include "PictureHeader.h"
#include "PngHeader.h"
#include "ReadingProcess.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <stdexcept>

const char* const FigureImages::kChildOption = "--read-pictures-for";

namespace {

const char* const kChildFailed =
    "needs more memory or time than any figure; the file is damaged or not a pool";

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

FigureImages::FigureImages(const PoolDocument& document, const PublishedPool& pool,
                           const std::string& importer) {
    const std::vector<std::string> figures = pool.Figures();
    std::vector<std::string> unnamed_figures;
    std::vector<const PoolDocument::Picture*> unnamed_pictures;
    // Marks figures already given a picture, so that a second picture naming the same figure joins
    // the unnamed ones.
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

    // Equal counts pair the leftovers by position. With figures T1, T2 and T3, one picture
    // described "Figure T2" and two undescribed ones, T1 and T3 get the undescribed pictures in
    // document order. When only one side has leftovers, they are dropped without a problem line.
    if (unnamed_figures.size() == unnamed_pictures.size()) {
        for (std::size_t i = 0; i < unnamed_figures.size(); ++i)
            Add(unnamed_figures[i], *unnamed_pictures[i]);
    } else if (!unnamed_figures.empty() && !unnamed_pictures.empty()) {
        problems.push_back("the document has " + std::to_string(unnamed_pictures.size()) +
                           " unnamed pictures for " + std::to_string(unnamed_figures.size()) +
                           " figures, so they cannot be told apart");
    }
    Convert(importer);
}

const std::string& FigureImages::Png(const std::string& figure) const {
    // A static empty string, so the returned reference stays valid for a figure without a PNG.
    static const std::string none;
    const auto found = png.find(figure);
    return found == png.end() ? none : found->second;
}

void FigureImages::Add(const std::string& figure, const PoolDocument::Picture& picture) {
    // A picture refused by its header, or one that would overrun the pool's pixel budget, is never
    // queued and adds no pixels. Pictures are added in matching order, so the earlier ones keep
    // their place in the budget.
    const std::string refusal = PictureHeader::Refusal(picture.data);
    if (!refusal.empty()) {
        problems.push_back("figure " + figure + ": the picture " + picture.name + " " + refusal);
        return;
    }
    const PictureHeader::Size size = PictureHeader::Read(picture.data);
    if (pixels + size.width * size.height > PictureHeader::kMostTotalPixels) {
        problems.push_back("figure " + figure + ": the picture " + picture.name +
                           " is left out: the figures of a pool have no more than " +
                           std::to_string(PictureHeader::kMostTotalPixels / 1000000) +
                           " million pixels in all");
        return;
    }
    pixels += size.width * size.height;
    conversions.push_back({figure, &picture});
}

// All the pictures in one process, which answers "R" and the PNG file (empty
// when the picture cannot be read) for each in turn.
void FigureImages::Convert(const std::string& importer) {
    if (conversions.empty())
        return;
    // Input is the picture count followed by each picture's bytes, in the order of conversions,
    // which is the order the answers are read back in.
    std::string input;
    ReadingProcess::PutNumber(input, conversions.size());
    for (const Conversion& conversion : conversions)
        ReadingProcess::PutText(input, conversion.picture->data);
    // How it ended shows in its answer: a picture without one broke the limits.
    std::string output;
    ReadingProcess::Run(importer, kChildOption, input,
                        [&output](const std::string& chunk) { output += chunk; });
    std::size_t pos = 0;
    for (const Conversion& conversion : conversions) {
        const std::string named =
            "figure " + conversion.figure + ": the picture " + conversion.picture->name;
        const std::string failed = named + " " + kChildFailed;
        // An answer beginning with 'E' carries the child's own message in the rest of the output.
        // A missing answer, or one not starting with 'R', means the child stopped before reaching
        // this picture.
        if (pos < output.size() && output[pos] == 'E')
            throw std::runtime_error(named + " " + output.substr(pos + 1));
        if (pos >= output.size() || output[pos] != 'R')
            throw std::runtime_error(failed);
        ++pos;
        // Passes failed as the message for a record that cannot be taken whole.
        std::string image = ReadingProcess::TakeText(output, pos, failed.c_str());
        // An empty record is the child's sign that the picture could not be decoded. A PNG above
        // GuardedFile::kFigureLimit is dropped, and the limit is shown in MB by shifting right 20
        // bits.
        if (image.empty())
            problems.push_back(named + " is in a format that cannot be read");
        else if (image.size() > GuardedFile::kFigureLimit)
            problems.push_back(named + " makes a PNG file larger than the " +
                               std::to_string(GuardedFile::kFigureLimit >> 20) +
                               " MB the program reads");
        else
            png[conversion.figure] = std::move(image);
    }
}

std::string FigureImages::ConvertToPng(const std::string& image) {
    // Image handlers are set up once, on the first call in the process that decodes.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    // Only the formats whose size is known before decoding, and only
    // pictures that decode in bounded memory and time.
    const PictureHeader::Size size = PictureHeader::Read(image);
    const wxBitmapType type = size.format == PictureHeader::Format::kPng    ? wxBITMAP_TYPE_PNG
                              : size.format == PictureHeader::Format::kJpeg ? wxBITMAP_TYPE_JPEG
                              : size.format == PictureHeader::Format::kGif  ? wxBITMAP_TYPE_GIF
                              : size.format == PictureHeader::Format::kBmp  ? wxBITMAP_TYPE_BMP
                                                                            : wxBITMAP_TYPE_INVALID;
    // The header is checked again here, because this process is the one that decodes, whatever the
    // parent checked before.
    if (type == wxBITMAP_TYPE_INVALID || !PictureHeader::Refusal(image).empty())
        return std::string();
    wxLogNull quiet; // an unreadable picture is reported by the caller
    // Only the first frame is handed to the decoder, so a GIF is converted by its first frame.
    const std::string decodable = PictureHeader::FirstFrame(image);
    wxMemoryInputStream in(decodable.data(), decodable.size());
    const wxImage decoded(in, type);
    if (!decoded.IsOk())
        return std::string();
    // A PNG is kept as it is, byte for byte; it only had to prove readable.
    if (PngHeader::IsPng(image))
        return image;
    wxMemoryOutputStream out;
    // A failed save gives an empty result, the same as an unreadable picture.
    if (!decoded.SaveFile(out, wxBITMAP_TYPE_PNG))
        return std::string();
    std::string converted(out.GetSize(), '\0');
    out.CopyTo(&converted[0], converted.size());
    return converted;
}

int FigureImages::RunChild(const std::string& parent, std::istream& in, std::ostream& out) {
    // Each "R" record is written as soon as its picture is converted. If the child dies partway,
    // the parent receives every record up to that picture and blames the first one without a
    // record. A count of zero writes no records.
    return ReadingProcess::Serve(
        parent, in, out, kChildFailed, [](const std::string& input, std::ostream& records) {
            std::size_t pos = 0;
            for (std::uint64_t count = ReadingProcess::TakeNumber(input, pos, kChildFailed);
                 count > 0; --count) {
                std::string record = "R";
                ReadingProcess::PutText(
                    record, ConvertToPng(ReadingProcess::TakeText(input, pos, kChildFailed)));
                ReadingProcess::Write(records, record);
            }
        });
}
