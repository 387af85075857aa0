#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

// What the study history keeps of one question of a pool, folded from its
// answers in the order they were given: enough to estimate the chance of a
// right answer.
class QuestionRecord {
public:
    // How many of the latest answers `recent` holds.
    static constexpr int kRecentAnswers = 16;

    // Adds the latest answer.
    void Add(bool correct);

    bool Seen() const { return answers > 0; }
    bool RightLastTime() const { return answers > 0 && (recent & 1u) != 0; }
    // The answer given `back` answers before the latest (0: the latest).
    bool RightAt(int back) const { return ((recent >> back) & 1u) != 0; }

    int answers = 0;          // how many answers were given
    std::uint32_t recent = 0; // the latest answers, 1 for right, the latest in bit 0
};

// The records of one pool's questions, by question name.
using QuestionRecords = std::unordered_map<std::string, QuestionRecord>;
