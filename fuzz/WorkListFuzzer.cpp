// Feeds arbitrary bytes to the program as a needs-work list file, against a
// fixed pool, and checks that the test holds exactly the listed questions of
// the pool, each once, in the list's order unless shuffled.

#include "ExamTxt.h"
#include "FuzzFile.h"
#include "Main.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace {

// The application, opened up to reach its list reader. It is never started:
// reading a list needs no window.
class WorkListApp : public Main {
public:
    explicit WorkListApp(const Exam& pool) { exam = pool; }
    using Main::ReadWorkListFile;
};

struct Fixture {
    Fixture() {
        std::srand(1);
        ExamTxt reader;
        // Lives as long as the process, as the application does.
        app = new WorkListApp(reader.readTxtFile(ZORVANE_FUZZ_POOL));
        const Exam& pool = app->GetExam();
        FUZZ_CHECK(pool.question_num > 0);
        for (const Subelement& sub : pool.subelement)
            for (const Topic& topic : sub.topic)
                for (const Question& q : topic.question)
                    questions.emplace(q.name, &q); // the first of equal names, as a test takes it
    }

    WorkListApp* app;
    std::map<std::string, const Question*> questions;
    FuzzFile file;
};

// The names of pool questions the list holds, one a line, a CR before the LF
// not being part of the line, each once in the order of its first line.
std::vector<std::string> ExpectedNames(const Fixture& fixture, const std::string& content) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (fixture.questions.count(line) && seen.insert(line).second)
            names.push_back(line);
    }
    return names;
}

std::vector<std::string> Check(const Fixture& fixture, const std::vector<UserQuestion>& test) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < test.size(); ++i) {
        const UserQuestion& uq = test[i];
        FUZZ_CHECK(uq.number == static_cast<int>(i + 1));
        FUZZ_CHECK(!uq.answered && uq.users_answer == -1);
        const auto found = fixture.questions.find(uq.question.name);
        FUZZ_CHECK(found != fixture.questions.end());
        FUZZ_CHECK(uq.question.choice == found->second->choice);
        FUZZ_CHECK(uq.question.answer == found->second->answer);
        names.push_back(uq.question.name);
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    fixture.file.Set(data, size);
    std::srand(1);
    const std::vector<std::string> expected =
        ExpectedNames(fixture, std::string(reinterpret_cast<const char*>(data), size));

    UserQuestion::total_num = 0;
    const auto in_order = fixture.app->ReadWorkListFile(fixture.file.Path(), false);
    FUZZ_CHECK(Check(fixture, *in_order) == expected);
    FUZZ_CHECK(UserQuestion::total_num == static_cast<int>(expected.size()));

    UserQuestion::total_num = 0;
    const auto shuffled = fixture.app->ReadWorkListFile(fixture.file.Path(), true);
    std::vector<std::string> names = Check(fixture, *shuffled);
    std::vector<std::string> sorted = expected;
    std::sort(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    FUZZ_CHECK(names == sorted);
    return 0;
}
