/*
 * Builds, from a pool's question records, one tally per subelement and their sum, then turns them
 * into the sentences shown to the student. The constructor fits the student's pace once and passes
 * the same first answers and pace to both the due checks and PassChance, so both judge recall
 * alike. Summary, DueLine and Words only read the tallies; Percent formats the pass chance.
 */
#include "StudyProgress.h"

#include "Exam.h"
#include "FirstAnswers.h"
#include "PassChance.h"
#include "StudentPace.h"

#include <cmath>

namespace {

// "1 question", "12 questions"
std::string Questions(int count) {
    return std::to_string(count) + (count == 1 ? " question" : " questions");
}

} // namespace

StudyProgress::StudyProgress(const Exam& exam, const QuestionRecords& records, int today) {
    const FirstAnswers first(exam, records);
    const QuestionRecord::Pace pace = StudentPace::Fit(exam, records, first);
    for (std::size_t sub = 0; sub < exam.subelement.size(); ++sub) {
        Row row{exam.subelement[sub].Title(exam.letter), Tally()};
        for (const Topic& topic : exam.subelement[sub].topic) {
            for (const Question& question : topic.question) {
                ++row.tally.questions;
                const auto found = records.find(question.name);
                // A question with no record, or one never seen, adds only to `questions`, so
                // NeverSeen is the difference questions - seen.
                if (found == records.end() || !found->second.Seen())
                    continue;
                const QuestionRecord& record = found->second;
                ++row.tally.seen;
                row.tally.right_last += record.RightLastTime() ? 1 : 0;
                if (record.IsDue(today, pace)) {
                    ++row.tally.due;
                } else {
                    const int due_day = record.DueDay(pace);
                    // Among questions not due today, keeps the smallest due day; questions already
                    // due never set it.
                    if (!next_due || due_day < *next_due)
                        next_due = due_day;
                }
            }
        }
        total.questions += row.tally.questions;
        total.seen += row.tally.seen;
        total.right_last += row.tally.right_last;
        total.due += row.tally.due;
        rows.push_back(row);
    }
    pass_chance = PassChance::OfPassing(exam, records, today, first, pace);
}

std::string StudyProgress::Summary() const {
    // With nothing seen, the pass chance is left unsaid.
    if (total.seen == 0)
        return "Nothing is recorded yet for this pool.";
    return "Seen " + std::to_string(total.seen) + " of " + Questions(total.questions) + ", " +
           std::to_string(total.right_last) +
           " right the last time. Chance to pass today: " + Percent(pass_chance) + ".";
}

std::string StudyProgress::DueLine() const {
    return Questions(total.due) + (total.due == 1 ? " is" : " are") +
           " due for review (missed, or recall below 90 %); " + std::to_string(total.NeverSeen()) +
           " never seen";
}

std::string StudyProgress::Words(const Tally& tally) {
    return std::to_string(tally.right_last) + " right and " + std::to_string(tally.WrongLast()) +
           " wrong the last time, " + std::to_string(tally.NeverSeen()) + " never seen; " +
           std::to_string(tally.due) + " due for review";
}

std::string StudyProgress::Percent(double chance) {
    const double percent = chance * 100;
    // Rounding alone would turn a chance of 0.003 (0.3 %) into "0 %"; only an exact 0 is said as
    // "0 %".
    if (percent > 0 && percent < 0.5)
        return "under 1 %";
    // Likewise 0.997 (99.7 %) would round to "100 %"; only an exact 1 is said as "100 %".
    if (percent < 100 && percent >= 99.5)
        return "over 99 %";
    return std::to_string(static_cast<int>(std::lround(percent))) + " %";
}
