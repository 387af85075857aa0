// The bookkeeping of the study history without a display: each question's
// record.

#include "QuestionRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QuestionRecord Fold(const std::vector<bool>& answers) {
    QuestionRecord record;
    for (const bool correct : answers)
        record.Add(correct);
    return record;
}

} // namespace

TEST(QuestionRecord, KeepsTheLatestSixteenAnswers) {
    std::vector<bool> answers;
    for (int n = 0; n < 20; ++n)
        answers.push_back(n % 3 == 0); // right at 0, 3, ..., 18
    const QuestionRecord record = Fold(answers);
    EXPECT_EQ(record.answers, 20);
    EXPECT_TRUE(record.Seen());
    EXPECT_FALSE(record.RightLastTime());
    EXPECT_FALSE(QuestionRecord().Seen());
    EXPECT_LT(record.recent, 1u << QuestionRecord::kRecentAnswers);
    for (int back = 0; back < QuestionRecord::kRecentAnswers; ++back)
        EXPECT_EQ(record.RightAt(back), (19 - back) % 3 == 0) << back;
}
