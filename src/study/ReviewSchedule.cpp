/*
 * Builds the question list for one review day. It fits the student's pace from their answers, then
 * walks the pool in order, splitting questions into never seen and due. Due questions are sorted
 * by recall, lowest first. The list is then filled to one name per non-empty topic, due questions
 * first and never-seen ones after.
 */
#include "ReviewSchedule.h"

#include "Exam.h"
#include "FirstAnswers.h"
#include "StudentPace.h"

#include <algorithm>

namespace ReviewSchedule {

std::vector<std::string> Questions(const Exam& exam, const QuestionRecords& records, int today) {
    const FirstAnswers first(exam, records);
    const QuestionRecord::Pace pace = StudentPace::Fit(exam, records, first);
    std::size_t groups = 0;
    std::vector<const Question*> never_seen;
    std::vector<std::pair<double, const Question*>> due; // by recall
    for (std::size_t sub = 0; sub < exam.subelement.size(); ++sub) {
        for (const Topic& topic : exam.subelement[sub].topic) {
            // Only topics that hold questions count toward the length, so an empty topic adds no
            // slot.
            groups += topic.question.empty() ? 0 : 1;
            for (const Question& question : topic.question) {
                const auto found = records.find(question.name);
                // A record that exists but was never Seen() counts as never seen, just as a
                // missing one does.
                if (found == records.end() || !found->second.Seen()) {
                    never_seen.push_back(&question);
                    continue;
                }
                const QuestionRecord& record = found->second;
                if (record.IsDue(today, pace))
                    due.emplace_back(
                        record.Recall(QuestionRecord::KnownBefore(first.Right(sub, &record)), today,
                                      pace),
                        &question);
            }
        }
    }
    // A stable sort keeps pool order among equal recalls.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<std::string> names;
    // For example, with 3 slots and 5 due questions, only the 3 least likely to be recalled are
    // taken, and no unseen question is added.
    for (const auto& [recall, question] : due)
        if (names.size() < groups)
            names.push_back(question->name);
    for (const Question* question : never_seen)
        if (names.size() < groups)
            names.push_back(question->name);
    return names;
}

} // namespace ReviewSchedule
