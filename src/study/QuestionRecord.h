#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

// What the study history keeps of one question of a pool, folded from its
// answers in the order they were given: the memory of the question, from
// which the chance of a right answer on a day and the next review are worked
// out.
//
// The memory has two parts. Whether the student knows the question at all:
// a right answer may be a guess, so it is only evidence, weighed by Bayes'
// rule; the student may learn the question from the right answer shown after
// each answer. And, when known, how well it is remembered: the FSRS model,
// in which recall fades with the days and each review given later makes it
// last longer.
class QuestionRecord {
public:
    // How many of the latest answers `recent` holds.
    static constexpr int kRecentAnswers = 16;
    // A question not known is answered right by a guess, one of four choices.
    static constexpr double kGuess = 0.25;
    // A question known and recalled is still answered wrong now and then.
    static constexpr double kSlip = 0.05;
    // The chance that a question not known is learned from seeing its answer.
    static constexpr double kLearn = 0.2;
    // A question answered right is due for review when it is remembered with
    // less than this chance.
    static constexpr double kDueRecall = 0.9;

    // Adds an answer given on `day`, a local calendar day (Date::DayNumber).
    // Time runs forward only: an answer dated before the one before it counts
    // as given on the same day. A right answer after a right one on the same
    // day changes nothing but the counts: reviews count once a day.
    void Add(bool correct, int day);

    bool Seen() const { return answers > 0; }
    bool RightLastTime() const { return answers > 0 && (recent & 1u) != 0; }
    // The answer given `back` answers before the latest (0: the latest).
    bool RightAt(int back) const { return ((recent >> back) & 1u) != 0; }

    // The chance that the question is known after the latest answer, given
    // the chance `before` that it was known before the first.
    double Known(double before) const;
    // The FSRS chance to recall the question, if known, on `today`. An
    // answer dated after today counts as given today.
    double Retrievability(int today) const;
    // The chance to recall the question on `today` (not guess it): known and
    // remembered.
    double Recall(double before, int today) const;
    // The chance of a right answer on `today`: recalled, or else guessed.
    double RightChance(double before, int today) const;
    // Whether the question is due for review on `today`: answered wrong the
    // last time, or remembered, if known, with a chance below kDueRecall.
    bool IsDue(int today) const;
    // The first day the question is due, counted from the latest answer.
    int DueDay() const;

    // The chance that a question is known before its first answer, from the
    // chance `first_right` of a right first answer.
    static double KnownBefore(double first_right);

    int answers = 0;          // how many answers were given
    std::uint32_t recent = 0; // the latest answers, 1 for right, the latest in bit 0
    int last_day = 0;         // the latest day an answer was given on
    bool first_right = false; // whether the first answer was right
    double stability = 0;     // FSRS stability, in days
    double difficulty = 0;    // FSRS difficulty, 1 to 10
    // The chance of "known" and of "not known" after the latest answer, each
    // as a linear function of the chance before the first: known = k_k · before
    // + k_n · (1 − before), not known = n_k · before + n_n · (1 − before),
    // divided by their sum. Bayes' rule and learning are both linear in these
    // two, so the fold does not depend on the chance before, which changes as
    // the student answers other questions.
    double k_k = 1, k_n = 0, n_k = 0, n_n = 1;
};

// The records of one pool's questions, by question name.
using QuestionRecords = std::unordered_map<std::string, QuestionRecord>;
