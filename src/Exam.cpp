#include "Exam.h"

#include "utils.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// Appends a record for the question and counts it in the test's total.
void AddToTest(Exam::TestList& questions, const Question& question) {
    questions.emplace_back(question);
    ++UserQuestion::total_num;
}

// Tests are sized before they are filled: grown one record at a time, a
// test of the whole pool was reallocated ten times, each time moving every
// record made so far.
std::size_t CountQuestions(const Subelement& sub) {
    std::size_t count = 0;
    for (const Topic& top : sub.topic)
        count += top.question.size();
    return count;
}

std::size_t CountQuestions(const std::vector<Subelement>& subelements) {
    std::size_t count = 0;
    for (const Subelement& sub : subelements)
        count += CountQuestions(sub);
    return count;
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

// The pool's questions by name, held by address so that making the index for
// a needs-work list copies no question. A name finds only the question of
// exactly that name.
using QuestionIndex = std::unordered_map<std::string_view, const Question*>;

QuestionIndex IndexQuestions(const Exam& exam) {
    QuestionIndex index;
    index.reserve(CountQuestions(exam.subelement));
    for (const Subelement& sub : exam.subelement)
        for (const Topic& top : sub.topic)
            for (const Question& q : top.question)
                index.emplace(q.name, &q); // keeps the first of equal names
    return index;
}

} // namespace

void Exam::shuffle_subelements() {
    ShuffleFirst(subelement, subelement.size());
}

std::unique_ptr<Exam::TestList> Exam::GetSampleTest(bool shuffle) const {
    auto questions = std::make_unique<TestList>();
    std::size_t topics = 0;
    for (const Subelement& sub : subelement)
        topics += sub.topic.size();
    questions->reserve(topics);
    // Each topic's draw is the first of its questions in a shuffled order of
    // their places: the pool itself keeps its order for the tests after.
    std::vector<std::size_t> order;
    for (const Subelement& sub : subelement) {
        for (const Topic& top : sub.topic) {
            order.resize(top.question.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            ShuffleFirst(order, order.size());
            if (!order.empty())
                AddToTest(*questions, top.question[order.front()]);
        }
    }
    return FinishTest(std::move(questions), shuffle);
}

std::unique_ptr<Exam::TestList> Exam::GetAllQuestions(bool shuffle) const {
    auto questions = std::make_unique<TestList>();
    questions->reserve(CountQuestions(subelement));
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
        questions->reserve(CountQuestions(sub));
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
    const QuestionIndex all_questions = IndexQuestions(*this);
    // Room for the list, but no more than the pool holds: a long list of
    // unknown names has nothing to reserve for.
    questions->reserve(std::min(question_list.size(), all_questions.size()));
    for (const std::string& entry : question_list) {
        const auto found = all_questions.find(entry);
        if (found != all_questions.end())
            AddToTest(*questions, *found->second);
    }
    return FinishTest(std::move(questions), shuffle);
}

std::unique_ptr<std::vector<std::string>> Exam::GetSubelementList() const {
    auto names = std::make_unique<std::vector<std::string>>();
    for (const Subelement& sub : subelement)
        names->push_back(sub.name);
    return names;
}

std::vector<Exam::SubelementScore> Exam::ScoreBySubelement(const TestList& test) const {
    std::unordered_map<std::string_view, std::size_t> subelement_of;
    for (std::size_t s = 0; s < subelement.size(); ++s)
        for (const Topic& top : subelement[s].topic)
            for (const Question& q : top.question)
                subelement_of.emplace(q.name, s);
    std::vector<SubelementScore> scores(subelement.size());
    for (const UserQuestion& uq : test) {
        const auto found = subelement_of.find(uq.question.name);
        if (found == subelement_of.end())
            continue;
        ++scores[found->second].questions;
        scores[found->second].right += uq.correct ? 1 : 0;
    }
    std::vector<SubelementScore> asked;
    for (std::size_t s = 0; s < subelement.size(); ++s) {
        if (scores[s].questions == 0)
            continue;
        scores[s].title = subelement[s].Title(letter);
        asked.push_back(scores[s]);
    }
    return asked;
}

int Exam::PassMark(int questions) {
    return (74 * questions + 99) / 100;
}
