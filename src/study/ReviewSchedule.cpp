#include "ReviewSchedule.h"

#include "Exam.h"

#include <algorithm>

namespace ReviewSchedule {

int DueDay(const QuestionRecord& record) {
    return record.last_day + kIntervals[std::clamp(record.box, 0, QuestionRecord::kTopBox)];
}

bool IsDue(const QuestionRecord& record, int today) {
    return record.Seen() && DueDay(record) <= today;
}

std::vector<std::string> Questions(const Exam& exam, const QuestionRecords& records, int today) {
    std::size_t groups = 0;
    std::vector<const Question*> never_seen;
    std::vector<std::pair<const Question*, const QuestionRecord*>> due;
    for (const Subelement& sub : exam.subelement) {
        for (const Topic& topic : sub.topic) {
            groups += topic.question.empty() ? 0 : 1;
            for (const Question& question : topic.question) {
                const auto found = records.find(question.name);
                if (found == records.end() || !found->second.Seen())
                    never_seen.push_back(&question);
                else if (IsDue(found->second, today))
                    due.emplace_back(&question, &found->second);
            }
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        const int due_a = DueDay(*a.second);
        const int due_b = DueDay(*b.second);
        return due_a != due_b ? due_a < due_b : a.second->box < b.second->box;
    });

    std::vector<std::string> names;
    for (const auto& [question, record] : due)
        if (names.size() < groups)
            names.push_back(question->name);
    for (const Question* question : never_seen)
        if (names.size() < groups)
            names.push_back(question->name);
    return names;
}

} // namespace ReviewSchedule
