#include "Exam.h"

#include "utils.h"

namespace {

// Appends a record for the question and counts it in the test's total.
void AddToTest(Exam::TestList& questions, const Question& question) {
    questions.emplace_back(question);
    ++UserQuestion::total_num;
}

// Every test ends the same way: mixed if asked for, then numbered from 1 in
// the order of showing.
std::unique_ptr<Exam::TestList> FinishTest(std::unique_ptr<Exam::TestList> questions,
                                           bool shuffle) {
    if (shuffle)
        ShuffleFirst(*questions, questions->size());
    int num = 0;
    for (UserQuestion& uq : *questions)
        uq.number = ++num;
    return questions;
}

} // namespace

void Exam::shuffle_subelements() {
    ShuffleFirst(subelement, subelement.size());
}

std::unique_ptr<Exam::TestList> Exam::GetSampleTest(bool shuffle) {
    auto questions = std::make_unique<TestList>();
    for (Subelement& sub : subelement) {
        for (Topic& top : sub.topic) {
            top.shuffle_questions();
            if (!top.question.empty())
                AddToTest(*questions, top.question.front());
        }
    }
    return FinishTest(std::move(questions), shuffle);
}

std::unique_ptr<Exam::TestList> Exam::GetAllQuestions(bool shuffle) const {
    auto questions = std::make_unique<TestList>();
    for (const Subelement& sub : subelement)
        for (const Topic& top : sub.topic)
            for (const Question& q : top.question)
                AddToTest(*questions, q);
    return FinishTest(std::move(questions), shuffle);
}

std::unique_ptr<Exam::TestList> Exam::GetSubelementQuestions(const std::string& subelement_name,
                                                             bool shuffle) const {
    auto questions = std::make_unique<TestList>();
    for (const Subelement& sub : subelement) {
        if (sub.name != subelement_name)
            continue;
        for (const Topic& top : sub.topic)
            for (const Question& q : top.question)
                AddToTest(*questions, q);
        break;
    }
    return FinishTest(std::move(questions), shuffle);
}

std::unique_ptr<Exam::TestList>
Exam::GetQuestionsFromList(const std::vector<std::string>& question_list, bool shuffle) const {
    auto questions = std::make_unique<TestList>();
    const auto all_questions = GetAllQuestionsAsSet();
    for (const std::string& entry : question_list) {
        const auto found = all_questions->find(Question(entry));
        if (found != all_questions->end())
            AddToTest(*questions, *found);
    }
    return FinishTest(std::move(questions), shuffle);
}

std::unique_ptr<std::vector<std::string>> Exam::GetSubelementList() const {
    auto names = std::make_unique<std::vector<std::string>>();
    for (const Subelement& sub : subelement)
        names->push_back(sub.name);
    return names;
}

std::unique_ptr<std::set<Question>> Exam::GetAllQuestionsAsSet() const {
    auto all = std::make_unique<std::set<Question>>();
    for (const Subelement& sub : subelement)
        for (const Topic& top : sub.topic)
            for (const Question& q : top.question)
                all->insert(q); // keeps the first of equal names
    return all;
}
