#pragma once

#include <string>
#include <vector>

// One multiple-choice question of a pool. The correct answer is kept as the
// text of the correct choice, so it stays valid whatever order the choices
// are put in.
class Question {
public:
    Question() = default;
    // A question that only carries a name; used as a search key.
    explicit Question(const std::string& question_name);

    // Name order, except that subelement 0 sorts after subelements 1 to 9.
    bool operator<(const Question& other) const;

    // Shuffles the choices; with d_static the last choice keeps its place.
    void shuffle_choices(bool d_static);

    std::string name;   // designator, e.g. K3B07
    std::string number; // two-character number inside its group
    std::string value;  // question text, lines joined with "\n"
    std::string answer; // text of the correct choice; empty if none
    std::string figure; // figure name such as K1 or K4-2; empty if none
    std::vector<std::string> choice;
};
