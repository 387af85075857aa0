/*
 * Converts each published question pool in kPools into the program's text format with a Python
 * script, then reads it with ExamTxt and checks it against the counts and figure names expected
 * for that pool. The RealPools fixture's SetUp runs first for every parameter. It skips when the
 * shared pool folder or python3 is absent; otherwise it writes the converted file into a scratch
 * folder and stores its path in converted, which the test body reads. INSTANTIATE_TEST_SUITE_P
 * runs the test once per kPools entry and names each run after its file.
 */
#include "ExamTxt.h"
#include "TestFiles.h"
#include "utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

// The published pools, turned into the program's format by the converter that
// comes with them. Skipped where they are not beside the project.
namespace {

// One expected outcome per published pool. file is the source name under the shared pool folder.
// name and year are passed to the converter and must come back as the exam's name and year. The
// three counts and the set of figure names are compared with what the reader finds.
struct PublishedPool {
    const char* file;
    const char* name;
    const char* year;
    int subelements;
    int topics;
    int questions;
    std::set<std::string> figures;
};

// Each entry becomes one test run, so a new pool needs both its file in the shared folder and its
// exact counts here.
const PublishedPool kPools[] = {
    {"technician-2022-2026.txt", "Technician", "2022", 10, 35, 411, {"T1", "T2", "T3"}},
    {"technician-2026-2030.txt", "Technician", "2026", 10, 35, 409, {"T1", "T2", "T3"}},
    {"general-2023-2027.txt", "General", "2023", 10, 35, 423, {"G7-1"}},
    {"extra-2024-2028.txt",
     "Extra",
     "2024",
     10,
     50,
     599,
     {"E5-1", "E6-1", "E6-2", "E6-3", "E7-1", "E7-2", "E7-3", "E9-1", "E9-2", "E9-3"}},
};

// Lets gtest print a parameter by its file name rather than as raw bytes when a run fails.
void PrintTo(const PublishedPool& pool, std::ostream* os) {
    *os << pool.file;
}

class RealPools : public testing::TestWithParam<PublishedPool> {
protected:
    void SetUp() override {
        // Only the converter's presence is checked here; a missing pool file shows up later as a
        // failed conversion.
        const std::string tools = ZORVANE_SHARED_POOLS "/tools/to_program_format.py";
        if (!FileExists(tools))
            GTEST_SKIP() << "the published pools are not beside the project";
        // python3 -c pass does nothing, so a nonzero status means the interpreter itself cannot be
        // started.
        if (std::system("python3 -c pass") != 0)
            GTEST_SKIP() << "python3 is needed to convert the published pools";
        const PublishedPool& pool = GetParam();
        // The converted file lives in the fixture's own TempDir and is named after the pool's
        // name, so runs never see each other's output.
        converted = dir.path() + "/" + pool.name + ".txt";
        // The arguments are source, destination, name, year, and an effective date made of the
        // year followed by a fixed month and day.
        const std::string command = "python3 '" + tools + "' '" ZORVANE_SHARED_POOLS "/" +
                                    pool.file + "' '" + converted + "' " + pool.name + " " +
                                    pool.year + " " + pool.year + "-07-01";
        // An ASSERT in SetUp ends the run before the test body tries to read a file that was never
        // written; the full command goes into the failure message.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    TempDir dir;
    std::string converted;
};

} // namespace

TEST_P(RealPools, ReadCompletely) {
    const PublishedPool& pool = GetParam();
    ExamTxt reader;
    const Exam& exam = reader.readTxtFile(converted);
    EXPECT_EQ(exam.name, pool.name);
    EXPECT_EQ(exam.year, pool.year);
    EXPECT_EQ(static_cast<int>(exam.subelement.size()), pool.subelements);
    EXPECT_EQ(exam.question_num, pool.questions);

    // Topics are summed over all subelements. Question names are gathered to catch duplicates, and
    // figure names to compare as a set.
    int topics = 0;
    std::set<std::string> names, figures;
    for (const Subelement& sub : exam.subelement) {
        EXPECT_FALSE(sub.name.empty());
        EXPECT_EQ(sub.name.find_first_of("[]"), std::string::npos) << sub.name;
        topics += static_cast<int>(sub.topic.size());
        for (const Topic& topic : sub.topic) {
            for (const Question& q : topic.question) {
                // insert returns false for a name already seen, so every question name must be
                // unique across the whole pool, not just within its topic.
                EXPECT_TRUE(names.insert(q.name).second) << q.name;
                EXPECT_EQ(q.choice.size(), 4u) << q.name;
                // The answer must equal exactly one of the four choices: neither none nor two.
                EXPECT_EQ(std::count(q.choice.begin(), q.choice.end(), q.answer), 1) << q.name;
                EXPECT_EQ(q.value.find("~~"), std::string::npos) << q.name;
                if (!q.figure.empty())
                    figures.insert(q.figure);
                // Every text shows whole: none is blanked by its non-ASCII
                // characters, none is long enough to be shortened.
                for (const std::string& text :
                     {q.value, q.choice[0], q.choice[1], q.choice[2], q.choice[3]}) {
                    EXPECT_EQ(WStr2Str(Str2WStr(text)), text) << q.name;
                    EXPECT_EQ(ShortenText(text), text) << q.name;
                }
            }
        }
    }
    EXPECT_EQ(topics, pool.topics);
    // Figures are compared as sets, so a figure shared by several questions counts once.
    EXPECT_EQ(figures, pool.figures);
}

// Test names may hold only letters, digits and underscores. The file name is therefore cut at its
// first dot and its dashes are turned into underscores, so a-b.txt gives a_b.
INSTANTIATE_TEST_SUITE_P(Published, RealPools, testing::ValuesIn(kPools),
                         [](const testing::TestParamInfo<PublishedPool>& info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });
