#pragma once

#include "QuestionRecord.h"

#include <cstddef>
#include <vector>

class Exam;

// The student's first answers to the questions of a pool, by subelement: how
// likely a question never seen is answered right, and so how likely it was
// known before its first answer. A subelement with few first answers leans
// on the pool's, and a pool with few on a guess.
class FirstAnswers {
public:
    // How many answers the estimate leans on before its own.
    static constexpr double kLean = 5;

    FirstAnswers(const Exam& exam, const QuestionRecords& records);

    // The chance of a right first answer to a question of subelement `sub`
    // (the index in the pool), leaving out `own`, the question's own
    // record when it was answered.
    double Right(std::size_t sub, const QuestionRecord* own = nullptr) const;

private:
    struct Count {
        double right = 0;
        double answers = 0;
    };
    std::vector<Count> subs;
    Count pool;
};
