#include "PoolWriter.h"

#include "FolderLock.h"
#include "GuardedFile.h"
#include "PlatformFiles.h"
#include "PoolFormat.h"
#include "StagedFiles.h"

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace {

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

    // Imports into one data folder take turns from reading the catalogue to
    // writing it back, so that none loses another's entry.
    const FolderLock lock(data_dir + "/exams");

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
    bool listed = false;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        listed = listed || line == header.name;
    }
    // A last line without its newline gets one before the new name.
    if (!content.empty() && content.back() != '\n')
        content += '\n';
    if (!listed)
        files.Stage(CataloguePath(), content + header.name + '\n', mode);
    files.Commit();
}
