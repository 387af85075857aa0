#include "PoolWriter.h"
#include "ExamTxt.h"
#include "PoolTextParser.h"
#include "TestDocx.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

const char* const kBody = R"(SUBELEMENT K1 – STATION LORE – [2 Exam Questions – 2 Groups]

K1A – Station habits

K1A01 (B) [97.1]
Which sample text
stands here?
A. The first choice
B. The second choice
and its second line
C. The third choice
D. All these choices are correct
~~

K1B01 (D)
What does figure K-1 show?
A. A square
B. A circle
C. A triangle
D. All these choices are correct
~~

SUBELEMENT K2 – X-RAY SAFETY [1 Exam Question – 1 Group]

K2A01 (A)
Which part of figure K2-1?
A. The left
B. The right
C. The top
D. The bottom
~~
)";

PublishedPool ParsedPool() {
    std::vector<std::string> lines;
    std::istringstream in(kBody);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return PoolTextParser().ParsePool(lines);
}

// The figures of the pool, as pictures with their labels for alternative text.
FigureImages Figures(const PublishedPool& pool) {
    PoolDocument document;
    for (const char* label : {"K1", "K2-1"})
        document.pictures.push_back({1, label, label, TestDocx::Image("png", 3, 2, 0)});
    return FigureImages(document, pool);
}

const PoolWriter::Header kHeader = {"Kestrel", "2030-07-01", "2030"};

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The program's own reader takes the written pool as it was published.
TEST(PoolWriter, PoolReadsBackWithTheProgramsReader) {
    TempDir dir;
    const PublishedPool pool = ParsedPool();
    PoolWriter(dir.path()).WritePool(pool, kHeader, Figures(pool));

    ExamTxt reader;
    const Exam& exam = reader.readTxtFile(dir.path() + "/exams/Kestrel.txt");
    EXPECT_EQ(exam.date, "2030-07-01");
    EXPECT_EQ(exam.year, "2030");
    EXPECT_EQ(exam.name, "Kestrel");
    EXPECT_EQ(exam.question_num, 3);
    ASSERT_EQ(exam.subelement.size(), 2u);
    EXPECT_EQ(exam.subelement[0].name, "STATION LORE");
    // The title's own hyphen does not cut the name short.
    EXPECT_EQ(exam.subelement[1].name, "X\xE2\x80\x91RAY SAFETY");
    ASSERT_EQ(exam.subelement[0].topic.size(), 2u);

    const Question& first = exam.subelement[0].topic[0].question.at(0);
    EXPECT_EQ(first.name, "K1A01");
    EXPECT_EQ(first.value, "Which sample text\nstands here?");
    EXPECT_EQ(first.answer, "The second choice\nand its second line");
    const Question& k1 = exam.subelement[0].topic[1].question.at(0);
    EXPECT_EQ(k1.figure, "K1");
    EXPECT_EQ(exam.subelement[1].topic.at(0).question.at(0).figure, "K2-1");
    for (const char* figure : {"K1", "K2-1"})
        EXPECT_TRUE(FileExists(dir.path() + "/images/2030-" + figure + ".png")) << figure;
}

// "All these choices are correct" must stay the last choice when the program shuffles.
TEST(PoolWriter, ChoiceAboutTheOthersStaysLast) {
    TempDir dir;
    const PublishedPool pool = ParsedPool();
    PoolWriter(dir.path()).WritePool(pool, kHeader, Figures(pool));
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::srand(seed);
        ExamTxt reader;
        const Exam& exam = reader.readTxtFile(dir.path() + "/exams/Kestrel.txt");
        EXPECT_EQ(exam.subelement[0].topic[0].question[0].choice[3],
                  "All these choices are correct");
    }
}

TEST(PoolWriter, CatalogueListsEachPoolOnce) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() + "/exams");
    // Written elsewhere: CR LF line ends and no final newline.
    dir.Write("exams/exams", "General\r\nExtra");
    const PublishedPool pool = ParsedPool();
    PoolWriter writer(dir.path());
    writer.WritePool(pool, kHeader, Figures(pool));
    writer.WritePool(pool, kHeader, Figures(pool));
    writer.WritePool(pool, {"General", "2030-07-01", "2030"}, Figures(pool));
    EXPECT_EQ(ReadWholeFile(dir.path() + "/exams/exams"), "General\r\nExtra\nKestrel\n");
}

// A failure on the way leaves the data folder as it was.
TEST(PoolWriter, FailureLeavesNothingWritten) {
    TempDir dir;
    dir.Write("images", "a file where the images folder belongs");
    const PublishedPool pool = ParsedPool();
    EXPECT_THROW(PoolWriter(dir.path()).WritePool(pool, kHeader, Figures(pool)),
                 std::runtime_error);
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"images"}));

    std::filesystem::remove(dir.path() + "/images");
    std::filesystem::create_directories(dir.path() + "/exams");
    dir.Write("exams/exams", "General\n");
    // The pool file cannot take the place of a folder.
    std::filesystem::create_directories(dir.path() + "/exams/Kestrel.txt");
    EXPECT_THROW(PoolWriter(dir.path()).WritePool(pool, kHeader, Figures(pool)),
                 std::runtime_error);
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"exams"}));
    EXPECT_EQ(FilesIn(dir.path() + "/exams"), (std::vector<std::string>{"Kestrel.txt", "exams"}));
    EXPECT_EQ(ReadWholeFile(dir.path() + "/exams/exams"), "General\n");

    EXPECT_THROW(PoolWriter(dir.path() + "/missing").WritePool(pool, kHeader, Figures(pool)),
                 std::runtime_error);
}
