#include "QuestionRecord.h"

#include <algorithm>

void QuestionRecord::Add(bool correct, int day) {
    if (!correct)
        box = 0;
    else if (!(RightLastTime() && last_day == day))
        box = std::min(box + 1, kTopBox);
    recent = ((recent << 1) | (correct ? 1u : 0u)) & ((1u << kRecentAnswers) - 1);
    ++answers;
    last_day = day;
}
