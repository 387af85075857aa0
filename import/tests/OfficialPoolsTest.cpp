#include "ExamTxt.h"
#include "ImportCommand.h"
#include "TestFiles.h"

#include <wx/image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

// The official publications, imported as a student would and read back by the
// program's own reader. Skipped where they are not beside the project.
namespace {

const std::string kPools = ZORVANE_SHARED_POOLS;

struct OfficialFile {
    const char* file; // below the pools folder
    const char* edition;
    const char* name;
    const char* year;
    int groups;
    int questions;
    std::set<std::string> figures;
};

void PrintTo(const OfficialFile& official, std::ostream* os) {
    *os << official.file;
}

const std::set<std::string> kTechnicianFigures = {"T1", "T2", "T3"};
const std::set<std::string> kExtraFigures = {"E5-1", "E6-1", "E6-2", "E6-3", "E7-1",
                                             "E7-2", "E7-3", "E9-1", "E9-2", "E9-3"};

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

bool SamePicture(const std::string& png_path, const std::string& original_path) {
    const wxImage png(wxString::FromUTF8(png_path), wxBITMAP_TYPE_PNG);
    const wxImage original(wxString::FromUTF8(original_path), wxBITMAP_TYPE_ANY);
    return png.IsOk() && original.IsOk() && png.GetSize() == original.GetSize() &&
           std::equal(png.GetData(), png.GetData() + png.GetWidth() * png.GetHeight() * 3,
                      original.GetData());
}

class OfficialPools : public testing::TestWithParam<OfficialFile> {
protected:
    void SetUp() override {
        if (!FileExists(kPools + "/sources"))
            GTEST_SKIP() << "the official publications are not beside the project";
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
    }

    TempDir dir;
};

} // namespace

TEST_P(OfficialPools, ImportedAndReadBack) {
    const OfficialFile& official = GetParam();
    const bool from_docx = std::string(official.file).find(".docx") != std::string::npos;
    std::ostringstream out, err;
    ASSERT_EQ(ImportCommand("/nonexistent")
                  .Run({"--data-dir", dir.path(), kPools + "/" + official.file}, out, err),
              0)
        << err.str();
    if (from_docx) {
        EXPECT_EQ(err.str(), "");
    }
    EXPECT_EQ(ReadWholeFile(dir.path() + "/exams/exams"), std::string(official.name) + "\n");

    ExamTxt reader;
    const Exam& exam = reader.readTxtFile(dir.path() + "/exams/" + official.name + ".txt");
    EXPECT_EQ(exam.name, official.name);
    EXPECT_EQ(exam.year, official.year);
    EXPECT_EQ(exam.date, std::string(official.year) + "-07-01");
    EXPECT_EQ(exam.subelement.size(), 10u);
    EXPECT_EQ(exam.question_num, official.questions);

    int groups = 0;
    std::set<std::string> names, figures;
    for (const Subelement& sub : exam.subelement) {
        // Clean names: no dash or bracket left over from the heading.
        EXPECT_FALSE(sub.name.empty());
        EXPECT_EQ(sub.name.find_first_of("[]-"), std::string::npos) << sub.name;
        EXPECT_EQ(sub.name.find("\xE2\x80\x93"), std::string::npos) << sub.name;
        groups += static_cast<int>(sub.topic.size());
        for (const Topic& topic : sub.topic) {
            for (const Question& q : topic.question) {
                EXPECT_TRUE(names.insert(q.name).second) << q.name;
                EXPECT_EQ(q.choice.size(), 4u) << q.name;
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
        const std::string image = dir.path() + "/images/" + official.year + "-" + figure + ".png";
        if (!from_docx) {
            EXPECT_FALSE(FileExists(image)) << "plain text holds no pictures";
            continue;
        }
        const std::string original =
            kPools + "/figures/" + official.edition + "/" + figure +
            (FileExists(kPools + "/figures/" + official.edition + "/" + figure + ".png") ? ".png"
                                                                                         : ".jpg");
        EXPECT_TRUE(SamePicture(image, original)) << image << " differs from " << original;
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, OfficialPools, testing::ValuesIn(kDocuments),
                         [](const testing::TestParamInfo<OfficialFile>& info) {
                             std::string name = info.param.edition;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
INSTANTIATE_TEST_SUITE_P(Texts, OfficialPools, testing::ValuesIn(kTexts),
                         [](const testing::TestParamInfo<OfficialFile>& info) {
                             std::string name = info.param.edition;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Every official file is imported above, except the PDF, which is refused in one line.
TEST(OfficialSources, EachFileIsImportedOrRefused) {
    if (!FileExists(kPools + "/sources"))
        GTEST_SKIP() << "the official publications are not beside the project";
    std::set<std::string> imported;
    for (const OfficialFile& official : kDocuments)
        imported.insert(kPools + "/" + official.file);
    for (const auto& entry : std::filesystem::directory_iterator(kPools + "/sources")) {
        const std::string path = entry.path().string();
        if (imported.count(path))
            continue;
        EXPECT_EQ(entry.path().extension(), ".pdf") << path << " is not imported by any test";
        TempDir dir;
        std::ostringstream out, err;
        EXPECT_EQ(ImportCommand("/nonexistent").Run({"--data-dir", dir.path(), path}, out, err), 1);
        EXPECT_EQ(err.str(), "zorvane-import: " + path +
                                 ": PDF files cannot be read; import the .docx publication or "
                                 "text saved from it\n");
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}
