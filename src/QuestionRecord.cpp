/*
 * Folds each new answer into a question's record: it shifts into `recent` and is counted.
 */
#include "QuestionRecord.h"

void QuestionRecord::Add(bool correct) {
    // The mask keeps only the latest kRecentAnswers bits, so `recent` 0b101 plus a right answer
    // gives 0b1011.
    recent = ((recent << 1) | (correct ? 1u : 0u)) & ((1u << kRecentAnswers) - 1);
    ++answers;
}
