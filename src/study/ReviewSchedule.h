#pragma once

#include "QuestionRecord.h"

#include <string>
#include <vector>

class Exam;

// When each question comes back for review: Leitner boxes on the local
// calendar. A question answered wrong is in box 0 and due again at once;
// each day it is answered right moves it up a box, and each box waits longer
// after the latest answer before the question is due again.
namespace ReviewSchedule {

// The days a question of each box waits, from box 0 to the top box.
constexpr int kIntervals[QuestionRecord::kTopBox + 1] = {0, 1, 3, 7, 16, 35, 60};

// The day a question seen is due again (a day number, as Date::DayNumber).
int DueDay(const QuestionRecord& record);
bool IsDue(const QuestionRecord& record, int today);

// The names of the questions of a review on `today`, as long as the real
// exam (one question per group of the pool): the questions due, the most
// overdue first (among those due on the same day, the lower box first, then
// pool order), then questions never seen, in pool order. Shorter only when
// the pool has fewer such questions.
std::vector<std::string> Questions(const Exam& exam, const QuestionRecords& records, int today);

} // namespace ReviewSchedule
