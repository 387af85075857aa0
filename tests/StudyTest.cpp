// The bookkeeping of the study history without a display: each question's
// record, the chance to pass and the progress figures.

#include "PassChance.h"
#include "PoolText.h"
#include "QuestionRecord.h"
#include "StudyProgress.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

QuestionRecord Fold(const std::vector<bool>& answers) {
    QuestionRecord record;
    for (const bool correct : answers)
        record.Add(correct);
    return record;
}

// Five groups: K1A of two questions, K1B of one, K2A of two, K0A of one, K0B of two.
Exam FiveGroups() {
    return ReadPool(std::string(kHeader) + "SUBELEMENT K1 - Station Lore - [2]\n\n" +
                    Block("K1A01") + Block("K1A02") + Block("K1B01") +
                    "SUBELEMENT K2 - Rules - [1]\n\n" + Block("K2A01") + Block("K2A02") +
                    "SUBELEMENT K0 - Safety - [2]\n\n" + Block("K0A01") + Block("K0B01") +
                    Block("K0B02"));
}

// The chance that at least `needed` are right, by adding up every outcome.
double Enumerated(const std::vector<double>& chances, int needed) {
    const std::size_t n = chances.size();
    double sum = 0;
    for (unsigned long outcome = 0; outcome < (1ul << n); ++outcome) {
        double chance = 1;
        int right = 0;
        for (std::size_t q = 0; q < n; ++q) {
            const bool is_right = (outcome >> q) & 1u;
            chance *= is_right ? chances[q] : 1 - chances[q];
            right += is_right ? 1 : 0;
        }
        if (right >= needed)
            sum += chance;
    }
    return sum;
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

TEST(PassChance, PassMarkIsSeventyFourPercentRoundedUp) {
    const std::pair<int, int> cases[] = {{35, 26},  {50, 37}, {5, 4}, {10, 8},
                                         {100, 74}, {1, 1},   {0, 0}};
    for (const auto& [questions, mark] : cases)
        EXPECT_EQ(PassChance::PassMark(questions), mark) << questions;
}

TEST(PassChance, EachAnswerWeighsTwiceTheOneBefore) {
    const QuestionRecord sixteen_right = Fold(std::vector<bool>(16, true));
    const QuestionRecord twenty_right = Fold(std::vector<bool>(20, true));
    const std::pair<std::vector<bool>, double> cases[] = {
        {{true}, 0.625},         {{false}, 0.125},        {{true, true}, 0.8125},
        {{true, false}, 0.3125}, {{false, true}, 0.5625}, {{false, false, true}, 0.53125},
    };
    EXPECT_DOUBLE_EQ(PassChance::OfQuestion(nullptr), 0.25);
    for (const auto& [answers, chance] : cases) {
        const QuestionRecord record = Fold(answers);
        EXPECT_DOUBLE_EQ(PassChance::OfQuestion(&record), chance) << answers.size();
    }
    EXPECT_DOUBLE_EQ(PassChance::OfQuestion(&sixteen_right), 1 - 0.75 / 65536);
    EXPECT_DOUBLE_EQ(PassChance::OfQuestion(&twenty_right), 1 - 0.75 / 65536);
}

TEST(PassChance, ExactDistributionMatchesEnumeration) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> chance(0, 1);
    for (std::size_t n = 0; n <= 12; ++n) {
        std::vector<double> chances;
        for (std::size_t q = 0; q < n; ++q)
            chances.push_back(q % 5 == 4 ? 1.0 : chance(random)); // certainties too
        for (int needed = -1; needed <= static_cast<int>(n) + 1; ++needed)
            EXPECT_NEAR(PassChance::AtLeast(chances, needed), Enumerated(chances, needed), 1e-12)
                << n << " questions, " << needed << " needed";
    }
}

TEST(PassChance, PoolChanceFromGroupMeans) {
    const Exam pool = FiveGroups();
    QuestionRecords records;
    records["K1A01"] = Fold({true});  // 0.625, with K1A02 never seen: 0.4375
    records["K1B01"] = Fold({false}); // 0.125
    records["K0B01"] = Fold({true, true});
    records["K0B02"] = Fold({true, true}); // 0.8125
    records["Q9Z99"] = Fold({true});       // not in the pool: left out
    const std::vector<double> groups = {0.4375, 0.125, 0.25, 0.25, 0.8125};
    EXPECT_NEAR(PassChance::OfPassing(pool, records), Enumerated(groups, 4), 1e-15);
    // Four of five right: every way of missing at most one group, by hand.
    double by_hand = 1;
    for (double p : groups)
        by_hand *= p;
    for (std::size_t missed = 0; missed < groups.size(); ++missed) {
        double chance = 1 - groups[missed];
        for (std::size_t q = 0; q < groups.size(); ++q)
            chance *= q == missed ? 1 : groups[q];
        by_hand += chance;
    }
    EXPECT_NEAR(PassChance::OfPassing(pool, records), by_hand, 1e-15);
    // Never studied: each group a guess, 4 of 5 needed.
    EXPECT_NEAR(PassChance::OfPassing(pool, {}),
                5 * 0.75 * 0.25 * 0.25 * 0.25 * 0.25 + 0.25 * 0.25 * 0.25 * 0.25 * 0.25, 1e-15);
}

TEST(StudyProgress, FiguresBySubelementAndInWords) {
    const Exam pool = FiveGroups();
    const StudyProgress nothing(pool, {});
    EXPECT_EQ(nothing.Summary(), "Nothing is recorded yet for this pool.");

    QuestionRecords records;
    records["K1A01"] = Fold({true});
    records["K1B01"] = Fold({false});
    records["K0B01"] = Fold({true, true});
    const StudyProgress progress(pool, records);
    ASSERT_EQ(progress.rows.size(), 3u);
    EXPECT_EQ(progress.rows[0].title, "K1 Station Lore");
    EXPECT_EQ(progress.rows[2].title, "K0 Safety");
    EXPECT_EQ(StudyProgress::Words(progress.rows[0].tally),
              "1 right and 1 wrong the last time, 1 never seen");
    EXPECT_EQ(StudyProgress::Words(progress.rows[1].tally),
              "0 right and 0 wrong the last time, 2 never seen");
    EXPECT_EQ(StudyProgress::Words(progress.rows[2].tally),
              "1 right and 0 wrong the last time, 2 never seen");
    EXPECT_EQ(progress.total.questions, 8);
    EXPECT_EQ(progress.Summary(), "Seen 3 of 8 questions, 2 right the last time. Chance to pass "
                                  "today: " +
                                      StudyProgress::Percent(progress.pass_chance) + ".");
    EXPECT_DOUBLE_EQ(progress.pass_chance, PassChance::OfPassing(pool, records));
}

TEST(StudyProgress, PercentNeverRoundsToCertainty) {
    const std::pair<double, const char*> cases[] = {
        {0, "0 %"},      {1e-9, "under 1 %"},  {0.004, "under 1 %"},
        {0.006, "1 %"},  {0.344, "34 %"},      {0.346, "35 %"},
        {0.994, "99 %"}, {0.996, "over 99 %"}, {0.99999, "over 99 %"},
        {1, "100 %"},
    };
    for (const auto& [chance, text] : cases)
        EXPECT_EQ(StudyProgress::Percent(chance), text) << chance;
}
