#pragma once

#include "QuestionRecord.h"

#include <string>
#include <vector>

class Exam;

// When each question comes back for review (QuestionRecord::IsDue), on the
// local calendar: a question answered wrong is due again at once; one
// answered right when its memory has faded below a 90 % chance of recall.
namespace ReviewSchedule {

// The names of the questions of a review on `today`, as long as the real
// exam (one question per group of the pool): the questions due, the least
// likely recalled first (QuestionRecord::Recall, then pool order), then questions never seen, in
// pool order. Shorter only when the pool has fewer such questions.
std::vector<std::string> Questions(const Exam& exam, const QuestionRecords& records, int today);

} // namespace ReviewSchedule
