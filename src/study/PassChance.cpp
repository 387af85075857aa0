/*
 * Turns a study history into the chance of passing. Each question's chance of a right answer comes
 * from its record or, if it was never seen, from its subelement's first answers. Each group's
 * chance is the mean over its questions, and AtLeast combines the group chances into the chance of
 * reaching the pass mark.
 */
#include "PassChance.h"

#include "Exam.h"
#include "FirstAnswers.h"
#include "StudentPace.h"

#include <algorithm>

namespace PassChance {

int PassMark(int questions) {
    return Exam::PassMark(questions);
}

double OfQuestion(const QuestionRecord* record, double first_right, int today,
                  QuestionRecord::Pace pace) {
    if (!record || !record->Seen())
        return first_right;
    return record->RightChance(QuestionRecord::KnownBefore(first_right), today, pace);
}

double AtLeast(const std::vector<double>& chances, int needed) {
    // exactly[k]: the chance that k of the questions so far are right.
    std::vector<double> exactly(chances.size() + 1, 0.0);
    exactly[0] = 1.0;
    for (std::size_t n = 0; n < chances.size(); ++n) {
        const double p = chances[n];
        // k runs downward so that exactly[k − 1] still holds its value from before question n: two
        // questions at 0.5 give 0.25, 0.5 and 0.25 for 0, 1 and 2 right.
        for (std::size_t k = n + 1; k > 0; --k)
            exactly[k] = exactly[k] * (1 - p) + exactly[k - 1] * p;
        exactly[0] *= 1 - p;
    }
    double chance = 0;
    // A negative mark counts as 0, which gives a chance of 1.
    for (std::size_t k = static_cast<std::size_t>(std::max(needed, 0)); k < exactly.size(); ++k)
        chance += exactly[k];
    // Rounding can push the sum a little over 1.
    return std::min(chance, 1.0);
}

double OfPassing(const Exam& exam, const QuestionRecords& records, int today) {
    const FirstAnswers first(exam, records);
    return OfPassing(exam, records, today, first, StudentPace::Fit(exam, records, first));
}

double OfPassing(const Exam& exam, const QuestionRecords& records, int today,
                 const FirstAnswers& first, QuestionRecord::Pace pace) {
    std::vector<double> groups;
    for (std::size_t sub = 0; sub < exam.subelement.size(); ++sub) {
        for (const Topic& topic : exam.subelement[sub].topic) {
            // A topic without questions adds no group, so it neither counts towards the pass mark
            // nor divides by zero.
            if (topic.question.empty())
                continue;
            double sum = 0;
            for (const Question& question : topic.question) {
                const auto found = records.find(question.name);
                const QuestionRecord* record = found == records.end() ? nullptr : &found->second;
                // Passing the record lets Right leave this question's own first answer out of its
                // estimate.
                sum += OfQuestion(record, first.Right(sub, record), today, pace);
            }
            groups.push_back(sum / static_cast<double>(topic.question.size()));
        }
    }
    return AtLeast(groups, PassMark(static_cast<int>(groups.size())));
}

} // namespace PassChance
