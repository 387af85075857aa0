#pragma once

#include "QuestionRecord.h"

#include <vector>

class Exam;
class FirstAnswers;

// How likely the student is to pass the real exam today, from the study
// history. The real exam asks one question of every group of the pool and
// is passed with 74 % of them right.
namespace PassChance {

// A question not known is answered right by a guess, 1 in 4.
constexpr double kGuess = QuestionRecord::kGuess;

// The right answers an exam of `questions` questions needs: 74 %, rounded
// up (26 of 35, 37 of 50).
int PassMark(int questions);

// The chance of a right answer on `today` to a question with this record
// (none: never seen), where `first_right` is the chance of a right first
// answer to a question of its subelement (FirstAnswers), for a student of
// this pace (StudentPace).
double OfQuestion(const QuestionRecord* record, double first_right, int today,
                  QuestionRecord::Pace pace = QuestionRecord::Pace());

// The chance that at least `needed` of independent questions with these
// chances are answered right: the distribution of their sum, computed
// exactly one question at a time.
double AtLeast(const std::vector<double>& chances, int needed);

// The chance to pass the pool's exam on `today`, a local day number. Each
// group's chance is the mean of its questions' chances, since the exam draws
// any one of them.
double OfPassing(const Exam& exam, const QuestionRecords& records, int today);
// The same with the first answers and the student's pace already worked out.
double OfPassing(const Exam& exam, const QuestionRecords& records, int today,
                 const FirstAnswers& first, QuestionRecord::Pace pace);

} // namespace PassChance
