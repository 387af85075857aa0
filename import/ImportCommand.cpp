/*
 * Runs the zorvane-import command line. It parses the options into members, loads and parses the
 * document, finds the pool's faults and converts its figures, then chooses the data folder. After
 * that it either reports the result with --check or writes the pool with ImportPool. ChooseDataDir
 * must run before ExistingImage and ImportPool, because both read data_dir. Usage errors end with
 * status 2 and other failures with 1. With --report, progress and results go to out as
 * ImportReport lines; otherwise messages go to err and the summary goes to out.
 */
#include "ImportCommand.h"

#include "CheckReport.h"
#include "DataFolders.h"
#include "FigureImages.h"
#include "GuardedFile.h"
#include "ImportReport.h"
#include "PlatformFiles.h"
#include "PoolDocument.h"
#include "PoolEdition.h"
#include "PoolFormat.h"
#include "PoolTextParser.h"
#include "PoolWriter.h"
#include "PublishedPool.h"
#include "StagedFiles.h"

#include <wx/string.h>

#include <stdexcept>

namespace {

// A wrong command line, as opposed to a failed import.
class UsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Run fills in this text: "%s" once with the program's folder, and every "%u" with the user's
// folder, or "none known".
const char* const kUsage =
    "Usage: zorvane-import [--data-dir DIR | --user] [--name NAME] [--effective DATE]\n"
    "                      [--period YEAR] [--report] FILE\n"
    "       zorvane-import --check [--data-dir DIR | --user] [--period YEAR] FILE\n"
    "\n"
    "Imports an official question pool publication, a Word .docx file, its PDF\n"
    "or plain text saved from it, so that Zorvane can open it: writes the pool to\n"
    "DIR/exams/NAME.txt, adds NAME to the catalogue DIR/exams/exams and writes\n"
    "its figures to DIR/images/YEAR-FIGURE.png.\n"
    "\n"
    "  --data-dir DIR    the data folder (default: the program's own when you may\n"
    "                    write there, otherwise your own, which is made if missing)\n"
    "  --user            import into your own data folder\n"
    "  --name NAME       the pool's name in the program; it must begin with the\n"
    "                    pool letter (default: the class and period the document\n"
    "                    names, e.g. \"Technician 2026-2030\"; an edition imported\n"
    "                    again replaces the one of the same name)\n"
    "  --effective DATE  the date the pool takes effect (default: as the document\n"
    "                    says, written YYYY-MM-DD)\n"
    "  --period YEAR     the first year of the pool's period, which names the\n"
    "                    figure files (default: as the document says)\n"
    "  --check           write nothing; report the subelements, groups, questions\n"
    "                    and figures found, and what was left out\n"
    "  --report          tell the progress and the outcome in lines a program reads\n"
    "                    (see the manual page); a line \"cancel\" on standard\n"
    "                    input then ends the import, leaving everything as it was\n"
    "  -h, --help        show this help\n"
    "\n"
    "The program's own data folder: %s\n"
    "Your own data folder:          %u\n";

bool Exists(const std::string& path) {
    PlatformFiles::Status info;
    return PlatformFiles::GetStatus(path, info) == 0;
}

// "2026" gives "2026-2030": a pool serves four years.
std::string PeriodRange(const std::string& year) {
    if (year.size() != 4 || year.find_first_not_of("0123456789") != std::string::npos)
        return year;
    return year + "-" + std::to_string(std::stoi(year) + 4);
}

// 255 bytes less the four of ".txt".
const std::size_t kLongestName = 255 - 4;

// Rejects control characters such as a newline or tab, and DEL. Bytes at 0x80 and above pass, so
// UTF-8 text is allowed.
bool IsOneLine(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// The name becomes a file name in exams/ and a line of the catalogue.
void CheckName(const std::string& name) {
    if (name.empty())
        throw UsageError("the pool name is empty");
    if (name.find('/') != std::string::npos)
        throw UsageError("the pool name \"" + name + "\" must not contain \"/\"");
    if (name[0] == '.')
        throw UsageError("the pool name \"" + name + "\" must not begin with \".\"");
    // A non-empty name whose UTF-8 conversion comes back empty is taken as invalid UTF-8.
    if (!IsOneLine(name) || wxString::FromUTF8(name.data(), name.size()).empty())
        throw UsageError("the pool name must be one line of UTF-8 text");
    // The pool file, NAME.txt, is a name no file system takes beyond 255 bytes.
    if (name.size() > kLongestName)
        throw UsageError("the pool name is " + std::to_string(name.size()) +
                         " bytes long; its file name leaves room for " +
                         std::to_string(kLongestName));
}

// "1 figure", "3 figures"
std::string Count(std::size_t count, const std::string& thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

} // namespace

ImportCommand::ImportCommand(const std::string& program_data_dir, const std::string& user_data_dir)
    : program_dir(program_data_dir), user_dir(user_data_dir),
      importer(DataFolders::Importer(DataFolders::ExecutableDir())) {}

void ImportCommand::Progress(const std::string& text, std::ostream& out) const {
    if (report)
        out << ImportReport::Line("progress", text) << std::flush;
}

void ImportCommand::Tell(const char* what, const std::string& text, std::ostream& out,
                         std::ostream& err) const {
    if (report)
        out << ImportReport::Line(what, text) << std::flush;
    else if (std::string(what) == "warning")
        err << "zorvane-import: warning: " << text << '\n';
    else
        err << "zorvane-import: " << text << '\n';
}

int ImportCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // The command line is checked before --help is looked at, so an unknown option given with
    // --help still ends with status 2.
    try {
        ParseArguments(args);
    } catch (const UsageError& error) {
        Tell("error", std::string(error.what()) + " (see zorvane-import --help)", out, err);
        return 2;
    }
    if (help) {
        std::string usage = kUsage;
        usage.replace(usage.find("%s"), 2, program_dir);
        const std::string user_text = user_dir.empty() ? "none known" : user_dir;
        for (std::size_t at; (at = usage.find("%u")) != std::string::npos;)
            usage.replace(at, 2, user_text);
        out << usage;
        return 0;
    }

    try {
        PoolDocument document;
        PublishedPool pool;
        // Load and parse errors are prefixed with the file name. UsageError is not a
        // std::runtime_error, so it passes through this handler.
        try {
            document = PoolDocument::Load(file, importer, [&](int page, int pages) {
                Progress("pages " + std::to_string(page) + " " + std::to_string(pages), out);
            });
            pool = PoolTextParser().ParsePool(document.lines);
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(file + ": " + error.what());
        }
        Progress("questions " + std::to_string(pool.QuestionCount()), out);
        // A pool the program cannot use is no pool to install.
        const std::vector<std::string> faults = Faults(pool);
        // With --check, faults do not stop the run; they go into the report, and the exit status
        // becomes 1.
        if (!check && !faults.empty())
            throw std::runtime_error(file + ": " + faults.front());
        const FigureImages figures(document, pool, importer);
        Progress("figures " + std::to_string(pool.Figures().size()), out);
        // Chosen before the check too, so that images already installed are looked up in the
        // folder an import would use.
        ChooseDataDir(out);
        if (check) {
            CheckPool(pool, figures, faults, out);
            return faults.empty() ? 0 : 1;
        }
        ImportPool(pool, figures, out, err);
    } catch (const UsageError& error) {
        Tell("error", error.what(), out, err);
        return 2;
    } catch (const std::exception& error) {
        Tell("error", error.what(), out, err);
        return 1;
    }
    return 0;
}

void ImportCommand::ParseArguments(const std::vector<std::string>& args) {
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--", an empty argument, a lone "-" or anything not beginning with '-' is taken as
        // the FILE.
        if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
            if (!file.empty())
                throw UsageError("only one FILE can be imported at a time");
            file = arg;
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            help = true;
            continue;
        }
        if (arg == "--check") {
            check = true;
            continue;
        }
        if (arg == "--user") {
            user = true;
            continue;
        }
        if (arg == "--report") {
            report = true;
            continue;
        }
        // --option VALUE or --option=VALUE
        const std::size_t equals = arg.find('=');
        const std::string option = arg.substr(0, equals);
        // Any other argument beginning with '-', single-dash forms included, is an unknown option.
        std::string* value = option == "--data-dir"    ? &data_dir
                             : option == "--name"      ? &name
                             : option == "--effective" ? &effective
                             : option == "--period"    ? &period
                                                       : nullptr;
        if (!value)
            throw UsageError("unknown option " + option);
        if (equals != std::string::npos)
            *value = arg.substr(equals + 1);
        else if (i + 1 < args.size())
            *value = args[++i];
        else
            throw UsageError(option + " needs a value");
        // Each value is checked as it is given. A repeated option is checked each time, and the
        // last value wins.
        if (value == &name)
            CheckName(name);
        if (value == &data_dir && data_dir.empty())
            throw UsageError("the data folder is empty");
        if (value == &effective && (effective.empty() || !IsOneLine(effective)))
            throw UsageError("the effective date must be one line of text");
        if (value == &period &&
            (period.size() != 4 || period.find_first_not_of("0123456789") != std::string::npos))
            throw UsageError("the period must be a year of four digits");
    }
    // Rules that combine options are checked only after all arguments are read. --help needs no
    // FILE.
    if (!help && file.empty())
        throw UsageError("no FILE to import");
    if (user && !data_dir.empty())
        throw UsageError("--user and --data-dir cannot be given together");
    if (user && user_dir.empty())
        throw UsageError("your own data folder is not known: set HOME or XDG_DATA_HOME");
    if (report && check)
        throw UsageError("--report and --check cannot be given together");
}

void ImportCommand::ChooseDataDir(std::ostream& out) {
    // --data-dir wins. Without --user, the program's folder is used when it is writable or when no
    // user folder is known, even if it is not writable. Otherwise the user's folder is used.
    if (!data_dir.empty())
        return;
    if (!user && (user_dir.empty() || DataFolders::MayWriteIn(program_dir))) {
        data_dir = program_dir;
        return;
    }
    // The note is left out in report mode, so that out holds only report lines.
    if (!user && !report)
        out << "You may not write in the program's folder " << program_dir
            << ": importing into your own data folder.\n";
    data_dir = user_dir;
}

std::string ImportCommand::ExistingImage(const std::string& year, const std::string& figure) const {
    const std::string path = PoolWriter(data_dir).ImagePath(year, figure);
    // Figure files are named by the period year, so without a year no installed image can be
    // found.
    return !year.empty() && Exists(path) ? path : std::string();
}

PoolWriter::Header ImportCommand::MakeHeader(const PublishedPool& pool) const {
    PoolWriter::Header header;
    // Options override what the document says. For the class "Technician" and year "2026", the
    // name becomes "Technician 2026-2030". With no class and no --name, the name is empty, which
    // ImportPool rejects.
    header.effective = effective.empty() ? pool.effective : effective;
    header.year = period.empty() ? pool.period : period;
    // Class and period, so that the editions of a class stand side by side.
    header.name = !name.empty()             ? name
                  : pool.class_name.empty() ? std::string()
                  : header.year.empty()     ? pool.class_name
                                            : pool.class_name + " " + PeriodRange(header.year);
    return header;
}

std::vector<std::string> ImportCommand::Faults(const PublishedPool& pool) const {
    std::vector<std::string> faults = pool.Faults();
    // The whole pool file is formatted just to measure it against the limit the program reads.
    const std::size_t size = PoolWriter::FormatPool(pool, MakeHeader(pool)).size();
    if (size > GuardedFile::kTextLimit)
        faults.push_back("its pool file would be " + std::to_string(size >> 20) +
                         " MB, more than the " + std::to_string(GuardedFile::kTextLimit >> 20) +
                         " MB the program reads");
    return faults;
}

void ImportCommand::CheckPool(const PublishedPool& pool, const FigureImages& figures,
                              const std::vector<std::string>& faults, std::ostream& out) const {
    const std::string year = MakeHeader(pool).year;
    CheckReport report(pool);
    report.SetFaults(faults);
    // A picture in the document counts ahead of an image already installed for the same figure.
    for (const std::string& figure : pool.Figures()) {
        if (figures.Has(figure))
            report.SetImage(figure, "image in the document");
        else if (!ExistingImage(year, figure).empty())
            report.SetImage(figure, "image already installed: " + ExistingImage(year, figure));
    }
    for (const std::string& problem : figures.Problems())
        report.AddProblem(problem);
    out << file << '\n' << report.FormatReport();
}

void ImportCommand::ImportPool(const PublishedPool& pool, const FigureImages& figures,
                               std::ostream& out, std::ostream& err) {
    const PoolWriter::Header header = MakeHeader(pool);
    // All header checks come before anything is written, so a rejected import leaves the data
    // folder untouched.
    if (header.name.empty())
        throw UsageError(file + ": the document does not name its class; give --name");
    if (header.effective.empty())
        throw UsageError(file +
                         ": the document does not give its effective date; give --effective");
    if (header.year.empty())
        throw UsageError(file + ": the document does not give its period; give --period");
    CheckName(header.name);
    // The program takes the pool letter from the name's first character.
    if (header.name[0] != pool.letter)
        throw UsageError("the pool name \"" + header.name + "\" must begin with the pool letter " +
                         std::string(1, pool.letter));

    // The user's own folder is made by the first import into it, private as
    // a user's data should be, and taken away again when that import fails.
    StagedFiles folders;
    // Only the user's own folder is created here.
    if (data_dir == user_dir)
        folders.MakeFolder(data_dir, 0700);
    PoolWriter writer(data_dir);
    // Looked up before writing, because afterwards the pool file exists in any case.
    const bool replaces = Exists(writer.PoolPath(header.name));
    writer.WritePool(pool, header, figures);
    // Commit comes only after WritePool has returned. If WritePool throws, the staged folder is
    // not committed.
    folders.Commit();

    // Questions the parser left out become warnings only after the pool is written.
    for (const PublishedPool::Subelement& sub : pool.subelement) {
        for (const std::string& id : sub.no_answer)
            Tell("warning", id + " names no correct letter; left out", out, err);
        for (const std::string& id : sub.incomplete)
            Tell("warning", id + " lacks its text or a choice; left out", out, err);
        for (const std::string& id : sub.too_long)
            Tell("warning",
                 id + " has a text longer than " + std::to_string(PoolFormat::kLongestQuestion) +
                     " characters or a choice longer than " +
                     std::to_string(PoolFormat::kLongestChoice) + " characters; left out",
                 out, err);
    }
    for (const std::string& problem : figures.Problems())
        Tell("warning", problem, out, err);
    const std::vector<std::string> figure_names = pool.Figures();
    // A figure with neither a picture in the document nor an installed image file gets a warning
    // naming the path it was looked for at.
    for (const std::string& figure : figure_names)
        if (!figures.Has(figure) && ExistingImage(header.year, figure).empty())
            Tell("warning",
                 "figure " + figure + " has no image: the document holds none, and there is no " +
                     writer.ImagePath(header.year, figure),
                 out, err);

    if (report) {
        out << ImportReport::Line("pool", header.name) << ImportReport::Line("folder", data_dir)
            << ImportReport::Line("subelements", static_cast<long long>(pool.subelement.size()))
            << ImportReport::Line("groups", pool.GroupCount())
            << ImportReport::Line("questions", pool.QuestionCount())
            << ImportReport::Line("figures", static_cast<long long>(figure_names.size()))
            << ImportReport::Line("effective", header.effective);
        // "until" is reported only when the effective date parses as a date.
        if (const std::optional<PoolEdition::Date> date = PoolEdition::ParseDate(header.effective))
            out << ImportReport::Line("until", PoolEdition(*date).LastDay().Iso());
        if (replaces)
            out << ImportReport::Line("replaces", header.name);
        out << std::flush;
        return;
    }
    // In the summary, counts are pluralised by Count, so one figure reads "1 figure".
    out << "Imported " << header.name << " (pool letter " << pool.letter << ", period "
        << header.year << ", effective " << header.effective
        << "): " << Count(pool.subelement.size(), "subelement") << ", "
        << Count(static_cast<std::size_t>(pool.GroupCount()), "group") << ", "
        << Count(static_cast<std::size_t>(pool.QuestionCount()), "question") << ", "
        << Count(figure_names.size(), "figure") << "\ninto " << writer.PoolPath(header.name)
        << '\n';
    if (replaces)
        out << "It replaces the pool " << header.name << " that was there before.\n";
}
