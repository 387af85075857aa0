#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

// A student's pace of learning and forgetting, as steps of the grids
// QuestionRecord::kLearnings and kClocks.
struct StudyPace {
    int learn = 1;  // 0.2: kLearn
    int clock = 2;  // 1: FSRS's own
    int growth = 2; // 1: FSRS's own
};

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

    // Students learn and forget at their own pace. The record folds its
    // answers for each of a few learning chances and clocks at once; the
    // pace that explains the student's answers best is fitted from all of
    // them (StudentPace). A clock of 2 means the student forgets in one day what
    // FSRS expects to be forgotten in two.
    static constexpr int kLearnSteps = 5;
    static constexpr std::array<double, kLearnSteps> kLearnings = {0.1, 0.2, 0.35, 0.55, 0.8};
    static constexpr int kClockSteps = 7;
    static constexpr std::array<double, kClockSteps> kClocks = {0.25, 0.5, 1, 2, 4, 8, 16};
    // And how much of FSRS's growth of the stability with each review
    // recalled the student's memory takes.
    static constexpr int kGrowthSteps = 3;
    static constexpr std::array<double, kGrowthSteps> kGrowths = {0.4, 0.7, 1};
    static constexpr int kCurves = kClockSteps * kGrowthSteps;
    using Pace = StudyPace;
    // The fold of the chance of "known" for one pace, as k_k to n_n below,
    // with the log of the factor taken out to keep them near 1: the
    // likelihood of the question's answers given the chance `before` is
    // e^log_scale · ((k_k + n_k) · before + (k_n + n_n) · (1 − before)).
    struct Fold {
        double k_k = 1, k_n = 0, n_k = 0, n_n = 1;
        double log_scale = 0;
    };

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
    // Each with the student's `pace`.
    double Known(double before, Pace pace = Pace()) const;
    // The FSRS chance to recall the question, if known, on `today`. An
    // answer dated after today counts as given today.
    double Retrievability(int today, Pace pace = Pace()) const;
    // The chance to recall the question on `today` (not guess it): known and
    // remembered.
    double Recall(double before, int today, Pace pace = Pace()) const;
    // The chance of a right answer on `today`: recalled, or else guessed.
    double RightChance(double before, int today, Pace pace = Pace()) const;
    // Whether the question is due for review on `today`: answered wrong the
    // last time, or remembered, if known, with a chance below kDueRecall.
    bool IsDue(int today, Pace pace = Pace()) const;
    // The first day the question is due, counted from the latest answer.
    int DueDay(Pace pace = Pace()) const;
    // The log-likelihood of the question's answers with this pace.
    double LogLikelihood(double before, Pace pace) const;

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
    // The same folds and the stability for every pace (those of Pace() are
    // the fields above).
    std::array<double, kCurves> curve_stability{};
    std::array<Fold, kLearnSteps * kCurves> folds{};

    // Makes the folds of every pace those of Pace(), for a record whose folds
    // were lost: its answers then tell nothing of the student's pace.
    void FoldsFromDefault();
    static int Curve(Pace pace) { return pace.clock * kGrowthSteps + pace.growth; }
    static int Index(Pace pace) { return pace.learn * kCurves + Curve(pace); }
};

// The records of one pool's questions, by question name.
using QuestionRecords = std::unordered_map<std::string, QuestionRecord>;
