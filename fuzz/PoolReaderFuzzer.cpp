// Feeds arbitrary bytes to the pool reader as a pool file, then checks that
// what it built holds together and that every test can be made from it.

#include "Exam.h"
#include "ExamTxt.h"
#include "FuzzFile.h"
#include "UserQuestion.h"
#include "utils.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// The display conversion keeps every text showable, and what it shows reads
// back the same.
void CheckShowable(const std::string& text) {
    const wxString shown = Str2WStr(text);
    FUZZ_CHECK(text.empty() || shown.utf8_str().length() > 0);
    FUZZ_CHECK(Str2WStr(WStr2Str(shown)) == shown);
}

void CheckQuestion(const Exam& exam, const Subelement& sub, const Topic& topic, const Question& q) {
    FUZZ_CHECK(q.number.size() == 2);
    FUZZ_CHECK(q.name == exam.letter + sub.number + topic.area + q.number);
    FUZZ_CHECK(q.choice.size() == 4);
    FUZZ_CHECK(q.answer.empty() ||
               std::find(q.choice.begin(), q.choice.end(), q.answer) != q.choice.end());
    FUZZ_CHECK(q.figure.empty() || q.value.find(q.figure) != std::string::npos);
    CheckShowable(q.value);
    for (const std::string& choice : q.choice)
        CheckShowable(choice);
}

// Every question is counted once at each level, and no level is left empty
// below a subelement.
void CheckStructure(const Exam& exam) {
    FUZZ_CHECK(exam.letter == exam.name.substr(0, 1));
    CheckShowable(exam.name);
    int exam_count = 0;
    for (const Subelement& sub : exam.subelement) {
        FUZZ_CHECK(sub.number.size() <= 1);
        CheckShowable(sub.name);
        int sub_count = 0;
        for (const Topic& topic : sub.topic) {
            FUZZ_CHECK(topic.area.size() == 1);
            FUZZ_CHECK(topic.question_num > 0);
            FUZZ_CHECK(topic.question_num == static_cast<int>(topic.question.size()));
            for (const Question& q : topic.question)
                CheckQuestion(exam, sub, topic, q);
            sub_count += topic.question_num;
        }
        FUZZ_CHECK(sub.question_num == sub_count);
        exam_count += sub_count;
    }
    FUZZ_CHECK(exam.question_num == exam_count);
}

void CheckNumbered(const Exam::TestList& test) {
    for (std::size_t i = 0; i < test.size(); ++i)
        FUZZ_CHECK(test[i].number == static_cast<int>(i + 1));
}

void CheckTests(Exam& exam) {
    const auto all = exam.GetAllQuestions(true);
    FUZZ_CHECK(static_cast<int>(all->size()) == exam.question_num);
    CheckNumbered(*all);

    std::vector<std::string> names;
    for (const UserQuestion& uq : *all)
        names.push_back(uq.question.name);
    const auto listed = exam.GetQuestionsFromList(names, false);
    FUZZ_CHECK(listed->size() == names.size());

    std::size_t topics = 0;
    for (const Subelement& sub : exam.subelement)
        topics += sub.topic.size();
    const auto sample = exam.GetSampleTest(true);
    FUZZ_CHECK(sample->size() == topics);
    CheckNumbered(*sample);

    // The first few are enough to cover the search; all of them would make
    // this quadratic in the number of headings.
    const auto subelements = exam.GetSubelementList();
    FUZZ_CHECK(subelements->size() == exam.subelement.size());
    for (std::size_t i = 0; i < subelements->size() && i < 4; ++i) {
        const auto part = exam.GetSubelementQuestions((*subelements)[i], false);
        const auto first =
            std::find_if(exam.subelement.begin(), exam.subelement.end(),
                         [&](const Subelement& s) { return s.name == (*subelements)[i]; });
        FUZZ_CHECK(static_cast<int>(part->size()) == first->question_num);
        CheckNumbered(*part);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzFile file;
    file.Set(data, size);
    std::srand(1); // the choices are shuffled while reading: make that repeatable
    UserQuestion::total_num = 0;

    ExamTxt reader;
    Exam* read = nullptr;
    try {
        read = &reader.readTxtFile(file.Path());
    } catch (const std::runtime_error& error) {
        // A pool with more or longer texts than a pool may hold is refused,
        // with a reason the program shows in one line.
        const std::string message = error.what();
        FUZZ_CHECK(!message.empty() && message.find('\n') == std::string::npos);
        return 0;
    }
    Exam& exam = *read;
    CheckStructure(exam);
    CheckTests(exam);
    return 0;
}
