#pragma once

#include "Topic.h"

#include <string>
#include <vector>

// One section of a pool, made from a SUBELEMENT heading.
class Subelement {
public:
    void shuffle_topics();
    // The designator and the title, as "T5 ELECTRICAL PRINCIPLES", for the
    // pool whose letter is given.
    std::string Title(const std::string& letter) const;

    int question_num = 0;
    std::string number; // the subelement digit
    std::string name;   // the title from the heading
    std::vector<Topic> topic;
};
