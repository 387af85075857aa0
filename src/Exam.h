#pragma once

#include "Question.h"
#include "Subelement.h"
#include "UserQuestion.h"

#include <memory>
#include <string>
#include <vector>

// A whole question pool, and the operations that build a test from it.
class Exam {
public:
    using TestList = std::vector<UserQuestion>;

    void shuffle_subelements();

    // The right answers an exam of `questions` questions needs to pass: 74 %,
    // rounded up (26 of 35, 37 of 50).
    static int PassMark(int questions);

    // One question from every topic, drawn at random. No test changes the
    // pool: its order is the same for every test of a run.
    std::unique_ptr<TestList> GetSampleTest(bool shuffle) const;
    std::unique_ptr<TestList> GetAllQuestions(bool shuffle) const;
    // Every question of the first subelement with this exact name; an empty
    // test when no subelement has it.
    std::unique_ptr<TestList> GetSubelementQuestions(const std::string& subelement_name,
                                                     bool shuffle) const;
    // The questions named in the list, in its order; unknown names are skipped.
    std::unique_ptr<TestList> GetQuestionsFromList(const std::vector<std::string>& question_list,
                                                   bool shuffle) const;
    std::unique_ptr<std::vector<std::string>> GetSubelementList() const;

    // How a test went in each subelement it asked from, in pool order.
    struct SubelementScore {
        std::string title; // "T5 ELECTRICAL PRINCIPLES"
        int right = 0;
        int questions = 0;
    };
    std::vector<SubelementScore> ScoreBySubelement(const TestList& test) const;

    int question_num = 0;
    std::string name;   // empty when no pool was loaded
    std::string letter; // first character of name
    std::string date;
    std::string year; // names the figure image files
    std::vector<Subelement> subelement;
};
