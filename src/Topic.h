#pragma once

#include "Question.h"

#include <string>
#include <vector>

// One question group of a subelement: the questions that share a topic letter.
class Topic {
public:
    void shuffle_questions();

    int question_num = 0;
    std::string area;   // the topic letter
    std::string number; // not filled by the reader
    std::vector<Question> question;
};
