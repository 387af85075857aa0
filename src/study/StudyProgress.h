#pragma once

#include "QuestionRecord.h"

#include <optional>
#include <string>
#include <vector>

class Exam;

// Where the student stands with a pool, by subelement and in all, from the
// study history: which questions were right or wrong the last time, which
// were never seen, which are due for review, and the chance to pass.
class StudyProgress {
public:
    struct Tally {
        int questions = 0;
        int seen = 0;
        int right_last = 0; // right the last time they were answered
        int due = 0;        // due for review today: recalled with less than a 90 % chance
        int WrongLast() const { return seen - right_last; }
        int NeverSeen() const { return questions - seen; }
    };
    struct Row {
        std::string title; // "T5 ELECTRICAL PRINCIPLES"
        Tally tally;
    };

    // `today` is a local day number (Date::DayNumber).
    StudyProgress(const Exam& exam, const QuestionRecords& records, int today);

    // "Seen 120 of 411 questions, 87 right the last time. Chance to pass
    // today: 34 %.", or that nothing is recorded yet.
    std::string Summary() const;
    // "12 questions are due for review (missed, or recall below 90 %); 290
    // never seen"
    std::string DueLine() const;
    // "20 right and 5 wrong the last time, 27 never seen; 3 due for review"
    static std::string Words(const Tally& tally);
    // A chance as a whole percentage, "34 %"; a chance that is only nearly
    // 0 or 100 % is said as "under 1 %" or "over 99 %".
    static std::string Percent(double chance);

    std::vector<Row> rows; // one per subelement, in pool order
    Tally total;
    double pass_chance = 0;
    // The first day after today on which a question seen is due; none when
    // no question was seen.
    std::optional<int> next_due;
};
