#pragma once

#include "QuestionRecord.h"

class Exam;
class FirstAnswers;

// How fast this student learns and forgets, fitted from their own answers to
// the pool: the pace (QuestionRecord::Pace) under which all their answers so
// far were the likeliest, each question's chance to be known before its first
// answer coming from the student's first answers (FirstAnswers). A prior
// leaning towards the model's own pace keeps a short history from choosing an
// extreme one; answers that cannot tell paces apart (first answers only)
// leave the model's own.
namespace StudentPace {

QuestionRecord::Pace Fit(const Exam& exam, const QuestionRecords& records,
                         const FirstAnswers& first);

} // namespace StudentPace
