/*
 * Tallies each subelement's and the whole pool's right first answers once, at construction. Right
 * then blends these counts into a smoothed estimate, optionally leaving out one question's own
 * answer.
 */
#include "FirstAnswers.h"

#include "Exam.h"

FirstAnswers::FirstAnswers(const Exam& exam, const QuestionRecords& records) {
    for (const Subelement& sub : exam.subelement) {
        Count count;
        for (const Topic& topic : sub.topic) {
            for (const Question& question : topic.question) {
                const auto found = records.find(question.name);
                if (found == records.end() || !found->second.Seen())
                    continue;
                count.right += found->second.first_right ? 1 : 0;
                count.answers += 1;
            }
        }
        pool.right += count.right;
        pool.answers += count.answers;
        subs.push_back(count);
    }
}

double FirstAnswers::Right(std::size_t sub, const QuestionRecord* own) const {
    const bool leave_out = own && own->Seen();
    const double own_right = leave_out && own->first_right ? 1 : 0;
    const double own_answers = leave_out ? 1 : 0;
    // Each level adds kLean pretend answers at the rate of the level above. With no answers the
    // pool gives (0 + 5·0.25)/(0 + 5) = 0.25, and a subelement with 2 right of 2 then gives (2 +
    // 5·0.25)/7 ≈ 0.46.
    const double in_pool = (pool.right - own_right + kLean * QuestionRecord::kGuess) /
                           (pool.answers - own_answers + kLean);
    if (sub >= subs.size())
        return in_pool;
    return (subs[sub].right - own_right + kLean * in_pool) /
           (subs[sub].answers - own_answers + kLean);
}
