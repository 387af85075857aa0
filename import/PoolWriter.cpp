#include "PoolWriter.h"

#include "Catalogue.h"
#include "ExamTxt.h"
#include "FolderLock.h"
#include "GuardedFile.h"
#include "PictureHeader.h"
#include "PlatformFiles.h"
#include "PoolFormat.h"
#include "StagedFiles.h"
#include "TextLines.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// Whether two PNG files show the same picture, whatever their bytes: a
// figure written again by another import is the same when only its
// compression differs.
bool SamePixels(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    const auto decoded = [](const std::string& png) {
        if (PictureHeader::Read(png).format != PictureHeader::Format::kPng ||
            !PictureHeader::Refusal(png).empty())
            return wxImage();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        wxLogNull quiet; // a damaged file is simply not the same
        wxMemoryInputStream in(png.data(), png.size());
        return wxImage(in, wxBITMAP_TYPE_PNG);
    };
    const wxImage first = decoded(a), second = decoded(b);
    if (!first.IsOk() || !second.IsOk() || first.GetSize() != second.GetSize() ||
        first.HasAlpha() != second.HasAlpha())
        return false;
    const std::size_t pixels = static_cast<std::size_t>(first.GetWidth()) * first.GetHeight();
    return std::equal(first.GetData(), first.GetData() + 3 * pixels, second.GetData()) &&
           (!first.HasAlpha() ||
            std::equal(first.GetAlpha(), first.GetAlpha() + pixels, second.GetAlpha()));
}

// A choice D that speaks of the other choices must stay last: the program
// shuffles the choices, except a D written with the fixed-last prefix.
bool StaysLast(const std::string& choice) {
    std::string lower;
    for (char c : choice)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.find("these choices") != std::string::npos ||
           lower.find("these answers") != std::string::npos ||
           lower.find("of the above") != std::string::npos;
}

// The first line as it is; further lines indented, which the program's reader
// removes again, so that no line of text is taken for a choice or an end mark.
void WriteText(std::ostream& out, const std::string& prefix, const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        out << (first ? prefix : PoolFormat::kContinuation) << line << '\n';
        first = false;
    }
}

// The program cuts a subelement's name at its first hyphen; a no-break hyphen
// looks the same and keeps the whole title.
std::string KeepHyphens(const std::string& title) {
    std::string result;
    for (char c : title)
        if (c == '-')
            PoolFormat::AppendUtf8(result, U'\u2011');
        else
            result += c;
    return result;
}

} // namespace

PoolWriter::PoolWriter(const std::string& dir) : data_dir(dir) {
    while (data_dir.size() > 1 && data_dir.back() == '/')
        data_dir.pop_back();
}

std::string PoolWriter::PoolPath(const std::string& name) const {
    return data_dir + "/exams/" + name + ".txt";
}

std::string PoolWriter::ImagePath(const std::string& year, const std::string& figure) const {
    return data_dir + "/images/" + year + "-" + figure + ".png";
}

std::string PoolWriter::CataloguePath() const {
    return data_dir + "/exams/exams";
}

std::string PoolWriter::FormatPool(const PublishedPool& pool, const Header& header) {
    std::ostringstream out;
    out << PoolFormat::kEffective << header.effective << '\n'
        << PoolFormat::kPeriod << header.year << '\n'
        << PoolFormat::kName << header.name << "\n\n";
    for (const PublishedPool::Subelement& subelement : pool.subelement) {
        // The heading ends at its closing bracket; without one the reader would read on.
        const std::string counts = subelement.counts.empty()
                                       ? "[" + std::to_string(subelement.group.size()) + " Groups]"
                                       : subelement.counts;
        out << PoolFormat::kSubelement << ' ' << subelement.id;
        if (!subelement.title.empty())
            out << " - " << KeepHyphens(subelement.title);
        out << " - " << counts << "\n\n";
        for (const PublishedPool::Group& group : subelement.group) {
            out << subelement.id << group.letter;
            if (!group.title.empty())
                out << " - " << group.title;
            out << "\n\n";
            for (const PublishedPool::Question& question : group.question) {
                out << question.id << " (" << question.correct << ")";
                if (!question.reference.empty())
                    out << ' ' << question.reference;
                out << '\n';
                WriteText(out, "", question.text);
                for (int c = 0; c < 3; ++c)
                    WriteText(out, PoolFormat::kChoice[c], question.choice[c]);
                WriteText(out,
                          StaysLast(question.choice[3]) ? PoolFormat::kFixedLastChoice
                                                        : PoolFormat::kChoice[3],
                          question.choice[3]);
                out << PoolFormat::kEndOfQuestion << "\n\n";
            }
        }
    }
    return out.str();
}

void PoolWriter::WritePool(const PublishedPool& pool, const Header& header,
                           const FigureImages& figures) {
    PlatformFiles::Status info;
    if (PlatformFiles::GetStatus(data_dir, info) != 0)
        throw std::runtime_error(data_dir + ": " + std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        throw std::runtime_error(data_dir + ": not a folder");

    StagedFiles files;
    files.MakeFolder(data_dir + "/exams");
    // Imports into one data folder take turns from reading what is installed
    // to writing their files, so that none loses another's catalogue entry
    // or changes another's figure unseen.
    const FolderLock lock(data_dir + "/exams");
    // What imports ended by force left behind, long ago.
    for (const char* folder : {"/exams", "/images"})
        StagedFiles::RemoveStale(data_dir + folder);

    // The catalogue names each pool once; a pool imported again keeps its place.
    // A new catalogue is readable by everyone; one that is there keeps its mode.
    std::string content;
    mode_t mode = StagedFiles::kMode;
    if (PlatformFiles::GetStatus(CataloguePath(), info) == 0 || errno != ENOENT) {
        try {
            content = GuardedFile::Read(CataloguePath(), GuardedFile::kTextLimit);
        } catch (const GuardedFile::Error& error) {
            throw std::runtime_error("cannot read " + CataloguePath() + ": " + error.what());
        }
        mode = info.st_mode & 0777;
    }
    std::vector<std::string> listed;
    TextLines lines(content);
    for (std::string_view line; lines.Next(line);)
        if (!line.empty())
            listed.emplace_back(line);
    const bool replaces = std::find(listed.begin(), listed.end(), header.name) != listed.end();
    if (!replaces && listed.size() >= Catalogue::kMostEntries)
        throw std::runtime_error(CataloguePath() + " already lists " +
                                 std::to_string(listed.size()) + " pools, the most the program " +
                                 "offers: remove some before importing another");
    KeepOtherPoolsFigures(pool, header, figures, listed);

    const std::vector<std::string> figure_names = pool.Figures();
    bool any_image = false;
    for (const std::string& figure : figure_names)
        any_image = any_image || figures.Has(figure);
    if (any_image)
        files.MakeFolder(data_dir + "/images");
    for (const std::string& figure : figure_names)
        if (figures.Has(figure))
            files.Stage(ImagePath(header.year, figure), figures.Png(figure));
    files.Stage(PoolPath(header.name), FormatPool(pool, header));
    // A last line without its newline gets one before the new name.
    if (!content.empty() && content.back() != '\n')
        content += '\n';
    if (!replaces)
        files.Stage(CatalogueFile(), content + header.name + '\n', mode);
    files.Commit();
}

std::string PoolWriter::CatalogueFile() const {
    namespace fs = std::filesystem;
    fs::path file = PlatformFiles::Path(CataloguePath());
    std::error_code error;
    // As many links as the system follows.
    for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(file, error)); ++links) {
        const fs::path target = fs::read_symlink(file, error);
        if (error)
            break;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return PlatformFiles::Name(file);
}

void PoolWriter::KeepOtherPoolsFigures(const PublishedPool& pool, const Header& header,
                                       const FigureImages& figures,
                                       const std::vector<std::string>& listed) const {
    std::set<std::string> changed;
    for (const std::string& figure : pool.Figures()) {
        if (!figures.Has(figure))
            continue;
        const std::string path = ImagePath(header.year, figure);
        PlatformFiles::Status info;
        if (PlatformFiles::GetStatus(path, info) != 0)
            continue; // nothing to keep
        std::string installed;
        try {
            installed = GuardedFile::Read(path, GuardedFile::kFigureLimit);
        } catch (const GuardedFile::Error&) {
            // Unreadable: not the same picture.
        }
        if (!SamePixels(installed, figures.Png(figure)))
            changed.insert(figure);
    }
    if (changed.empty())
        return;
    // The pools that show those figures: of the same period, other than
    // the edition this import replaces.
    for (const std::string& name : listed) {
        if (name == header.name)
            continue;
        ExamTxt reader;
        const Exam* exam = nullptr;
        try {
            exam = &reader.readTxtFile(PoolPath(name));
        } catch (const std::runtime_error&) {
            continue; // the program cannot show it either
        }
        if (exam->year != header.year)
            continue;
        for (const Subelement& subelement : exam->subelement)
            for (const Topic& topic : subelement.topic)
                for (const Question& question : topic.question)
                    if (changed.count(question.figure))
                        throw std::runtime_error(
                            "the figure " + question.figure + " of the pool " + name + " (" +
                            ImagePath(header.year, question.figure) +
                            ") would be replaced by another picture; import with another "
                            "--period to keep the figures of both");
    }
}
