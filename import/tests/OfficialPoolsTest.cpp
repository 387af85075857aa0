/*
 * Tests the import command against the official question pool publications by importing each one
 * into a temporary data folder and reading the pool back with ExamTxt. The parameterised
 * OfficialPools fixture runs over the .docx, PDF and plain-text editions in kDocuments and kTexts
 * and checks counts, names, choices, answers and figure pictures. ImportedPool imports a file, or
 * reads a pool already in a folder, and keys its questions by name with sorted choices, so that
 * pools from different forms of one edition can be compared. Every test skips when the sources
 * folder is missing. Tests that compare against PDFs are built only without ZORVANE_NO_PDF; in the
 * other build, a PDF must be refused with a one-line message.
 */
#include "ExamTxt.h"
#include "ImportCommand.h"
#include "TestFiles.h"

#include <wx/image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

// The official publications, imported as a student would and read back by the
// program's own reader. Skipped where they are not beside the project.
namespace {

// Root of the publications, set by the build: it holds sources/ with the .docx and PDF files,
// figures/<edition>/ with the reference pictures, and the plain-text editions at its top level.
const std::string kPools = ZORVANE_SHARED_POOLS;

// One publication and what its import must yield; the same record serves .docx, PDF and .txt forms
// of an edition.
struct OfficialFile {
    const char* file; // below the pools folder
    // Names the figures subfolder and forms the test name.
    const char* edition;
    // The pool name expected in the catalogue and in the exam file name.
    const char* name;
    // Prefixes image file names and gives the exam date as year-07-01.
    const char* year;
    // Total number of topics across all subelements.
    int groups;
    // Compared with the exam's question_num.
    int questions;
    // The exact set of figure names the questions must refer to.
    std::set<std::string> figures;
};

// Lets gtest print a parameter as its file rather than as raw bytes.
void PrintTo(const OfficialFile& official, std::ostream* os) {
    *os << official.file;
}

const std::set<std::string> kTechnicianFigures = {"T1", "T2", "T3"};
const std::set<std::string> kExtraFigures = {"E5-1", "E6-1", "E6-2", "E6-3", "E7-1",
                                             "E7-2", "E7-3", "E9-1", "E9-2", "E9-3"};

// Each entry must be imported by the parameterised test; EachFileIsImported checks that every file
// in sources/ appears here.
const OfficialFile kDocuments[] = {
    {"sources/Technician Pool and Syllabus 2022-2026 Public Release Errata March 7 2022.docx",
     "technician-2022-2026", "Technician 2022-2026", "2022", 35, 411, kTechnicianFigures},
    {"sources/2026-2030 Technician Pool and Syllabus Public Release Dec 18 2025.docx",
     "technician-2026-2030", "Technician 2026-2030", "2026", 35, 409, kTechnicianFigures},
    {"sources/General Class Pool and Syllabus 2023-2027 Public Release with 6th Errata Feb 4 "
     "2026.docx",
     "general-2023-2027",
     "General 2023-2027",
     "2023",
     35,
     423,
     {"G7-1"}},
    {"sources/2024-2028 Extra Class Question Pool and Syllabus Public Release with 4th Errata Feb "
     "4 2026.docx",
     "extra-2024-2028", "Extra 2024-2028", "2024", 50, 599, kExtraFigures},
#ifndef ZORVANE_NO_PDF
    // The edition in force from 2026-07-01 is published only as a PDF.
    {"sources/2026-2030 Technician Pool and Syllabus Public Release Feb 19 2026.pdf",
     "technician-2026-2030", "Technician 2026-2030", "2026", 35, 409, kTechnicianFigures},
    {"sources/General Class Pool and Syllabus 2023-2027 Public Release with 6th Errata Feb 4 "
     "2026.pdf",
     "general-2023-2027",
     "General 2023-2027",
     "2023",
     35,
     423,
     {"G7-1"}},
    {"sources/2024-2028 Extra Class Question Pool and Syllabus Public Release with 4th Errata Feb "
     "4 2026.pdf",
     "extra-2024-2028", "Extra 2024-2028", "2024", 50, 599, kExtraFigures},
#endif
};

// The same editions as plain text saved from them (Technician 2026 from the Feb 19 2026 edition).
const OfficialFile kTexts[] = {
    {"technician-2022-2026.txt", "technician-2022-2026", "Technician 2022-2026", "2022", 35, 411,
     kTechnicianFigures},
    {"technician-2026-2030.txt", "technician-2026-2030", "Technician 2026-2030", "2026", 35, 409,
     kTechnicianFigures},
    {"general-2023-2027.txt", "general-2023-2027", "General 2023-2027", "2023", 35, 423, {"G7-1"}},
    {"extra-2024-2028.txt", "extra-2024-2028", "Extra 2024-2028", "2024", 50, 599, kExtraFigures},
};

// Checks the size first so the compare offset cannot underflow when end is longer than text.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Test names: the edition, and the form when it is not the .docx.
std::string TestName(const testing::TestParamInfo<OfficialFile>& info) {
    // Editions repeat between the .docx and PDF entries, so the PDF form gets a suffix to keep
    // names unique; for example general-2023-2027 from a .pdf becomes general_2023_2027_pdf.
    std::string name = info.param.edition;
    if (EndsWith(info.param.file, ".pdf"))
        name += "_pdf";
    // gtest accepts only letters, digits and underscores in parameter names.
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// Gives a default wxSize when the file is missing or unreadable; the tests treat that value as no
// picture.
wxSize PictureSize(const std::string& path) {
    const wxImage image(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY);
    return image.IsOk() ? image.GetSize() : wxSize();
}

// Compares only RGB bytes (width times height times 3), so an alpha channel is ignored; sizes are
// checked first so the range read from original stays within its data.
bool SamePicture(const std::string& png_path, const std::string& original_path) {
    const wxImage png(wxString::FromUTF8(png_path), wxBITMAP_TYPE_PNG);
    const wxImage original(wxString::FromUTF8(original_path), wxBITMAP_TYPE_ANY);
    return png.IsOk() && original.IsOk() && png.GetSize() == original.GetSize() &&
           std::equal(png.GetData(), png.GetData() + png.GetWidth() * png.GetHeight() * 3,
                      original.GetData());
}

// Each test gets its own TempDir, so every import starts from an empty data folder.
class OfficialPools : public testing::TestWithParam<OfficialFile> {
protected:
    void SetUp() override {
        if (!FileExists(kPools + "/sources"))
            GTEST_SKIP() << "the official publications are not beside the project";
    }

    TempDir dir;
};

} // namespace

TEST_P(OfficialPools, ImportedAndReadBack) {
    const OfficialFile& official = GetParam();
    // The form is taken from the extension: .docx needs identical pixels, PDF only equal sizes,
    // and text no pictures at all.
    const bool from_docx = EndsWith(official.file, ".docx");
    const bool from_text = EndsWith(official.file, ".txt");
    std::ostringstream out, err;
    // The data folder is passed explicitly so the import writes only into the temporary directory;
    // a nonzero exit stops the test and prints what was reported.
    ASSERT_EQ(ImportCommand("/nonexistent")
                  .Run({"--data-dir", dir.path(), kPools + "/" + official.file}, out, err),
              0)
        << err.str();
    // Imports from .docx and PDF must be silent; an import from text may write to the error
    // stream.
    if (!from_text) {
        EXPECT_EQ(err.str(), "");
    }
    // The catalogue must list just this pool, ending with a newline.
    EXPECT_EQ(ReadWholeFile(dir.path() + "/exams/exams"), std::string(official.name) + "\n");

    ExamTxt reader;
    const Exam& exam = reader.readTxtFile(dir.path() + "/exams/" + official.name + ".txt");
    EXPECT_EQ(exam.name, official.name);
    EXPECT_EQ(exam.year, official.year);
    // The date is built from the year, so a year of 2026 gives 2026-07-01.
    EXPECT_EQ(exam.date, std::string(official.year) + "-07-01");
    EXPECT_EQ(exam.subelement.size(), 10u);
    EXPECT_EQ(exam.question_num, official.questions);

    // Sums topics across all subelements; it is compared with the total in the table, not per
    // subelement.
    int groups = 0;
    std::set<std::string> names, figures;
    for (const Subelement& sub : exam.subelement) {
        // Clean names: no dash or bracket left over from the heading.
        EXPECT_FALSE(sub.name.empty());
        // The search covers square brackets and the ASCII hyphen; the next line checks the
        // multi-byte sequence separately.
        EXPECT_EQ(sub.name.find_first_of("[]-"), std::string::npos) << sub.name;
        EXPECT_EQ(sub.name.find("\xE2\x80\x93"), std::string::npos) << sub.name;
        groups += static_cast<int>(sub.topic.size());
        for (const Topic& topic : sub.topic) {
            for (const Question& q : topic.question) {
                // insert returns false for a name already seen, so a repeated question name fails
                // here.
                EXPECT_TRUE(names.insert(q.name).second) << q.name;
                EXPECT_EQ(q.choice.size(), 4u) << q.name;
                // The answer must match exactly one of the four choices, which also rules out
                // duplicate choices equal to it.
                EXPECT_EQ(std::count(q.choice.begin(), q.choice.end(), q.answer), 1) << q.name;
                if (!q.figure.empty())
                    figures.insert(q.figure);
            }
        }
    }
    EXPECT_EQ(groups, official.groups);
    EXPECT_EQ(figures, official.figures);

    // Each figure has its image, the very picture the committee published for it.
    for (const std::string& figure : figures) {
        // For example, year 2024 and figure E9-1 give images/2024-E9-1.png in the data folder.
        const std::string image = dir.path() + "/images/" + official.year + "-" + figure + ".png";
        if (from_text) {
            EXPECT_FALSE(FileExists(image)) << "plain text holds no pictures";
            continue;
        }
        // The reference picture is the .png when one exists, otherwise the .jpg of the same name.
        const std::string original =
            kPools + "/figures/" + official.edition + "/" + figure +
            (FileExists(kPools + "/figures/" + official.edition + "/" + figure + ".png") ? ".png"
                                                                                         : ".jpg");
        if (from_docx) {
            EXPECT_TRUE(SamePicture(image, original)) << image << " differs from " << original;
        } else {
            // The PDF holds the same picture, compressed anew.
            EXPECT_NE(PictureSize(image), wxSize()) << image;
            EXPECT_EQ(PictureSize(image), PictureSize(original)) << image;
        }
    }
}

// Test names come from TestName, so PDF entries carry the _pdf suffix.
INSTANTIATE_TEST_SUITE_P(Documents, OfficialPools, testing::ValuesIn(kDocuments), TestName);
// All entries here are .txt files, so no suffix is needed; the suite prefix keeps these names
// apart from the Documents ones.
INSTANTIATE_TEST_SUITE_P(Texts, OfficialPools, testing::ValuesIn(kTexts),
                         [](const testing::TestParamInfo<OfficialFile>& info) {
                             std::string name = info.param.edition;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Every official file is imported above.
TEST(OfficialSources, EachFileIsImported) {
    if (!FileExists(kPools + "/sources"))
        GTEST_SKIP() << "the official publications are not beside the project";
    // Compared as paths: Windows lists them with its own separator.
    std::set<std::filesystem::path> imported;
    // Only kDocuments is listed, because the text editions are not in sources/; in a build without
    // PDF, PDFs are absent from the table and are handled by the branch below.
    for (const OfficialFile& official : kDocuments)
        imported.insert(kPools + "/" + official.file);
    for (const auto& entry : std::filesystem::directory_iterator(kPools + "/sources")) {
#ifdef ZORVANE_NO_PDF // a PDF is refused in one line
        // Instead of being required in the table, each PDF must be refused with exit status 1 and
        // exactly this message, which names the file.
        if (entry.path().extension() == ".pdf") {
            const std::string path = entry.path().u8string();
            TempDir dir;
            std::ostringstream out, err;
            EXPECT_EQ(ImportCommand("/nonexistent").Run({"--data-dir", dir.path(), path}, out, err),
                      1);
            EXPECT_EQ(err.str(), "zorvane-import: " + path +
                                     ": PDF import is not available in this build; import the "
                                     ".docx\n");
            continue;
        }
#endif
        // Any other file in sources/ that no table entry names fails the test.
        EXPECT_EQ(imported.count(entry.path()), 1u)
            << entry.path() << " is not imported by any test";
    }
}

#ifndef ZORVANE_NO_PDF // the PDFs are compared with the .docx publications
namespace {

// A question as the program reads it, its choices in a fixed order.
struct ReadQuestion {
    std::string text;
    std::vector<std::string> choices;
    std::string answer;
    std::string figure;

    // The choices are compared as vectors, which is order-sensitive, so callers keep them sorted.
    bool operator==(const ReadQuestion& other) const {
        return text == other.text && choices == other.choices && answer == other.answer &&
               figure == other.figure;
    }
};

// Lets gtest print a whole question on a failed comparison.
void PrintTo(const ReadQuestion& question, std::ostream* os) {
    *os << question.text << " | " << testing::PrintToString(question.choices) << " | "
        << question.answer << " | " << question.figure;
}

// Imports the file into a folder of its own and reads the pool back.
class ImportedPool {
public:
    // Reads the first catalogue line as the pool name; if the import failed or produced no name,
    // questions stays empty and status keeps the command's exit code.
    explicit ImportedPool(const std::string& file) {
        std::ostringstream out, err;
        status = ImportCommand("/nonexistent").Run({"--data-dir", dir.path(), file}, out, err);
        messages = err.str();
        const std::string catalogue = ReadWholeFile(dir.path() + "/exams/exams");
        const std::string name = catalogue.substr(0, catalogue.find('\n'));
        if (status != 0 || name.empty())
            return;
        Read(dir.path(), name);
    }

    // A pool already in a data folder.
    ImportedPool(const std::string& folder, const std::string& name) : folder(folder) {
        Read(folder, name);
        status = 0;
    }

    // Questions are keyed by name, so a repeated name keeps only its last occurrence.
    void Read(const std::string& data_folder, const std::string& name) {
        ExamTxt reader;
        const Exam& exam = reader.readTxtFile(data_folder + "/exams/" + name + ".txt");
        year = exam.year;
        for (const Subelement& sub : exam.subelement)
            for (const Topic& topic : sub.topic)
                for (const Question& q : topic.question) {
                    ReadQuestion& read = questions[q.name];
                    read.text = q.value;
                    read.choices = q.choice;
                    // Sorting the choices removes differences in choice order between forms of one
                    // edition.
                    std::sort(read.choices.begin(), read.choices.end());
                    read.answer = q.answer;
                    read.figure = q.figure;
                }
    }

    std::string Image(const std::string& figure) const {
        // Uses the same name pattern as the import, year then figure, in whichever folder the pool
        // lives in.
        return (folder.empty() ? dir.path() : folder) + "/images/" + year + "-" + figure + ".png";
    }

    TempDir dir;
    std::string folder; // of a pool read where it was
    // -1 until an import or read sets it, so an untouched pool never passes a status check.
    int status = -1;
    std::string messages;
    std::string year;
    std::map<std::string, ReadQuestion> questions;
};

// The size check catches extra questions in actual; the loop catches missing or differing ones.
void ExpectSameQuestions(const ImportedPool& expected, const ImportedPool& actual) {
    EXPECT_EQ(actual.questions.size(), expected.questions.size());
    for (const auto& question : expected.questions) {
        const auto found = actual.questions.find(question.first);
        if (found == actual.questions.end())
            ADD_FAILURE() << question.first << " is missing";
        else
            EXPECT_EQ(found->second, question.second) << question.first;
    }
}

} // namespace

// The .docx and the PDF of one edition give the same pool and figures of the
// same size.
TEST(OfficialSources, DocxAndPdfOfAnEditionAgree) {
    // Only General and Extra are compared here; the Technician PDF is a different release from its
    // .docx and has its own test below.
    if (!FileExists(kPools + "/sources"))
        GTEST_SKIP() << "the official publications are not beside the project";
    for (const char* edition :
         {"sources/General Class Pool and Syllabus 2023-2027 Public Release with 6th Errata Feb 4 "
          "2026",
          "sources/2024-2028 Extra Class Question Pool and Syllabus Public Release with 4th Errata "
          "Feb 4 2026"}) {
        SCOPED_TRACE(edition);
        const ImportedPool docx(kPools + "/" + edition + ".docx");
        const ImportedPool pdf(kPools + "/" + edition + ".pdf");
        ASSERT_EQ(docx.status, 0) << docx.messages;
        ASSERT_EQ(pdf.status, 0) << pdf.messages;
        // Only the PDF import must be silent here; the .docx messages are printed only if its
        // import fails.
        EXPECT_EQ(pdf.messages, "");
        EXPECT_EQ(pdf.year, docx.year);
        ExpectSameQuestions(docx, pdf);
        std::set<std::string> figures;
        for (const auto& question : docx.questions)
            if (!question.second.figure.empty())
                figures.insert(question.second.figure);
        // Guards against the loop below checking nothing.
        EXPECT_FALSE(figures.empty());
        for (const std::string& figure : figures) {
            // The PDF picture is recompressed, so only its size is compared with the .docx one.
            EXPECT_NE(PictureSize(pdf.Image(figure)), wxSize()) << figure;
            EXPECT_EQ(PictureSize(pdf.Image(figure)), PictureSize(docx.Image(figure))) << figure;
        }
    }
}

// The Technician edition of Feb 19 2026, from its PDF, is the text converted
// from that PDF, with the squares the plain text lost, and with the four
// questions its errata sheet changed in their new wording.
TEST(OfficialSources, TechnicianPdfOfFebruary2026) {
    if (!FileExists(kPools + "/sources"))
        GTEST_SKIP() << "the official publications are not beside the project";
    const ImportedPool pdf(kPools +
                           "/sources/2026-2030 Technician Pool and Syllabus Public Release Feb 19 "
                           "2026.pdf");
    const ImportedPool text(kPools + "/technician-2026-2030.txt");
    ASSERT_EQ(pdf.status, 0) << pdf.messages;
    ASSERT_EQ(text.status, 0) << text.messages;

    // Plain text cannot raise a digit: "I2" there is "I²" in the PDF.
    std::map<std::string, ReadQuestion> as_text = pdf.questions;
    auto lower = [](std::string& text) {
        int squares = 0;
        // Replaces the two bytes of the superscript's UTF-8 form and returns how many it replaced.
        for (std::size_t pos; (pos = text.find("\u00B2")) != std::string::npos; ++squares)
            text.replace(pos, 2, "2");
        return squares;
    };
    // Only replacements in choices are counted; text and answer are lowered but not counted.
    int squares = 0;
    for (auto& question : as_text) {
        lower(question.second.text);
        lower(question.second.answer);
        for (std::string& choice : question.second.choices)
            squares += lower(choice);
        // Lowering may change how the choices sort, so they are sorted again before comparing.
        std::sort(question.second.choices.begin(), question.second.choices.end());
    }
    EXPECT_EQ(squares, 5); // T5C08 C, T5D01 C and D, T5D02 C and D
    EXPECT_EQ(pdf.questions.size(), 409u);
    // Sizes are checked before lookups by key, since operator[] on as_text would add an empty
    // question for a name it lacks.
    EXPECT_EQ(as_text.size(), text.questions.size());
    for (const auto& question : text.questions)
        EXPECT_EQ(as_text[question.first], question.second) << question.first;

    const std::vector<std::string>& t5c08 = pdf.questions.at("T5C08").choices;
    // The unlowered PDF pool must still hold the superscript form of this choice.
    EXPECT_EQ(std::count(t5c08.begin(), t5c08.end(), "P = I\u00B2 x E"), 1);
    // Expected wording of the four questions changed by errata, checked against the PDF import.
    const std::map<std::string, std::string> errata = {
        {"T1C01", "For which classes of amateur radio licenses does the FCC currently issue new "
                  "licenses?"},
        {"T5A05", "A difference in which of the following causes electron flow?"},
        {"T7A09", "What is the function of the switch which selects either SSB or CW-FM on some "
                  "VHF power amplifiers?"},
        {"T0A10", "What hazard exists when rapidly charging or discharging an unprotected "
                  "battery?"},
    };
    for (const auto& question : errata)
        EXPECT_EQ(pdf.questions.at(question.first).text, question.second);
}

// The pools the build made from the publications it ships, as the program
// finds them beside it, agree question for question with the text converted
// independently from the same editions, and every figure is there.
TEST(OfficialSources, ShippedPoolsAgreeWithTheirEditions) {
    if (!FileExists(kPools + "/sources"))
        GTEST_SKIP() << "the official publications are not beside the project";
    // Pools the build produced for shipping; they are read in place, not imported.
    const std::string shipped = ZORVANE_SHIPPED_POOLS;
    // The catalogue must list the three editions in this order.
    ASSERT_EQ(ReadWholeFile(shipped + "/exams/exams"),
              "Technician 2026-2030\nGeneral 2023-2027\nExtra 2024-2028\n");
    const struct {
        const char* name;
        const char* text;
    } kShipped[] = {{"Technician 2026-2030", "technician-2026-2030.txt"},
                    {"General 2023-2027", "general-2023-2027.txt"},
                    {"Extra 2024-2028", "extra-2024-2028.txt"}};
    for (const auto& pool : kShipped) {
        SCOPED_TRACE(pool.name);
        // Read straight from the shipped folder, so its status is 0 and its pictures are looked up
        // there.
        const ImportedPool made(shipped, pool.name);
        const ImportedPool text(kPools + "/" + pool.text);
        ASSERT_EQ(text.status, 0) << text.messages;
        // Stops before the lookups if the counts differ, so one missing question does not bury the
        // rest.
        ASSERT_EQ(made.questions.size(), text.questions.size());
        for (const auto& question : text.questions) {
            const auto found = made.questions.find(question.first);
            ASSERT_NE(found, made.questions.end()) << question.first;
            // A copy is lowered so that found->second keeps its figure name and text for the
            // picture check below.
            ReadQuestion as_text = found->second;
            // Plain text cannot raise a digit: "I2" there is "I²" in the PDF.
            for (std::string* part : {&as_text.text, &as_text.answer})
                for (std::size_t pos; (pos = part->find("\u00B2")) != std::string::npos;)
                    part->replace(pos, 2, "2");
            for (std::string& choice : as_text.choices)
                for (std::size_t pos; (pos = choice.find("\u00B2")) != std::string::npos;)
                    choice.replace(pos, 2, "2");
            // Resorted because replacing superscripts can change the order of the choices.
            std::sort(as_text.choices.begin(), as_text.choices.end());
            EXPECT_EQ(as_text, question.second) << question.first;
            if (!found->second.figure.empty()) {
                // The text edition has no pictures, so for shipped pools this only requires that a
                // readable picture exists for each figure.
                EXPECT_NE(PictureSize(made.Image(found->second.figure)), wxSize())
                    << question.first << " has no picture of " << found->second.figure;
            }
        }
    }
}
#endif
