#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

// What the study history keeps of one question of a pool, folded from its
// answers in the order they were given: enough to estimate the chance of a
// right answer and to schedule the next review. Both are worked out from
// this one record.
class QuestionRecord {
public:
    // How many of the latest answers `recent` holds.
    static constexpr int kRecentAnswers = 16;
    // The highest Leitner box: its questions come back after the longest interval.
    static constexpr int kTopBox = 6;

    // Adds an answer given on `day`, a local calendar day (Date::DayNumber).
    // A right answer moves the question up a box, except when the answer
    // before it was right on the same day: reviews count once a day. A wrong
    // answer puts it back in box 0.
    void Add(bool correct, int day);

    bool Seen() const { return answers > 0; }
    bool RightLastTime() const { return answers > 0 && (recent & 1u) != 0; }
    // The answer given `back` answers before the latest (0: the latest).
    bool RightAt(int back) const { return ((recent >> back) & 1u) != 0; }

    int answers = 0;          // how many answers were given
    std::uint32_t recent = 0; // the latest answers, 1 for right, the latest in bit 0
    int last_day = 0;         // the day of the latest answer
    int box = 0;              // the Leitner box, 0 to kTopBox
};

// The records of one pool's questions, by question name.
using QuestionRecords = std::unordered_map<std::string, QuestionRecord>;
