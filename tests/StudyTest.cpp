// The bookkeeping of the study history without a display: each question's
// record, the chance to pass, the review schedule and the progress figures.

#include "PassChance.h"
#include "PoolEdition.h"
#include "PoolText.h"
#include "QuestionRecord.h"
#include "ReviewSchedule.h"
#include "StudyProgress.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

// An answer: right or wrong, on a day.
using Answer = std::pair<bool, int>;

QuestionRecord Fold(const std::vector<Answer>& answers) {
    QuestionRecord record;
    for (const auto& [correct, day] : answers)
        record.Add(correct, day);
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

TEST(StudyDays, DayNumbersCountTheCalendar) {
    using Date = PoolEdition::Date;
    const std::pair<Date, int> cases[] = {
        {{1970, 1, 1}, 0},      {{1969, 12, 31}, -1},  {{2000, 3, 1}, 11017},
        {{2024, 2, 29}, 19782}, {{2024, 3, 1}, 19783}, {{2100, 3, 1}, 47541},
    };
    for (const auto& [date, number] : cases) {
        EXPECT_EQ(date.DayNumber(), number) << date.Iso();
        EXPECT_EQ(Date::FromDayNumber(number), date) << number;
    }
    // Day after day for three centuries, through every kind of leap year.
    Date date{1899, 12, 31};
    for (int number = date.DayNumber(); number < Date{2200, 1, 1}.DayNumber(); ++number) {
        const Date next = Date::FromDayNumber(number + 1);
        ASSERT_TRUE(date < next) << date.Iso();
        ASSERT_TRUE(PoolEdition::ParseDate(next.Iso())) << next.Iso();
        ASSERT_EQ(next.DayNumber(), number + 1);
        date = next;
    }
}

TEST(QuestionRecord, BoxesFromAnswerHistories) {
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        int box;
    };
    const Case cases[] = {
        {"never answered", {}, 0},
        {"right once", {{true, 100}}, 1},
        {"right twice the same day counts once", {{true, 100}, {true, 100}}, 1},
        {"right on two days", {{true, 100}, {true, 101}}, 2},
        {"right on three days apart", {{true, 100}, {true, 110}, {true, 140}}, 3},
        {"wrong starts again", {{true, 100}, {true, 101}, {false, 102}}, 0},
        {"right after wrong the same day", {{false, 100}, {true, 100}}, 1},
        {"right, wrong, right in a day", {{true, 100}, {false, 100}, {true, 100}}, 1},
        {"the top box holds",
         {{true, 1}, {true, 2}, {true, 3}, {true, 4}, {true, 5}, {true, 6}, {true, 7}, {true, 8}},
         QuestionRecord::kTopBox},
    };
    for (const Case& c : cases) {
        const QuestionRecord record = Fold(c.answers);
        EXPECT_EQ(record.box, c.box) << c.what;
        EXPECT_EQ(record.answers, static_cast<int>(c.answers.size())) << c.what;
        EXPECT_EQ(record.Seen(), !c.answers.empty()) << c.what;
        if (!c.answers.empty()) {
            EXPECT_EQ(record.last_day, c.answers.back().second) << c.what;
            EXPECT_EQ(record.RightLastTime(), c.answers.back().first) << c.what;
        }
    }
}

TEST(QuestionRecord, KeepsTheLatestSixteenAnswers) {
    std::vector<Answer> answers;
    for (int n = 0; n < 20; ++n)
        answers.emplace_back(n % 3 == 0, 100 + n); // right at 0, 3, ..., 18
    const QuestionRecord record = Fold(answers);
    EXPECT_EQ(record.answers, 20);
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
    const QuestionRecord sixteen_right = Fold(std::vector<Answer>(16, {true, 100}));
    const QuestionRecord twenty_right = Fold(std::vector<Answer>(20, {true, 100}));
    const std::pair<std::vector<Answer>, double> cases[] = {
        {{{true, 1}}, 0.625},
        {{{false, 1}}, 0.125},
        {{{true, 1}, {true, 2}}, 0.8125},
        {{{true, 1}, {false, 2}}, 0.3125},
        {{{false, 1}, {true, 2}}, 0.5625},
        {{{false, 1}, {false, 2}, {true, 3}}, 0.53125},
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
    records["K1A01"] = Fold({{true, 100}});  // 0.625, with K1A02 never seen: 0.4375
    records["K1B01"] = Fold({{false, 100}}); // 0.125
    records["K0B01"] = Fold({{true, 100}, {true, 101}});
    records["K0B02"] = Fold({{true, 100}, {true, 101}}); // 0.8125
    records["Q9Z99"] = Fold({{true, 100}});              // not in the pool: left out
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

TEST(ReviewSchedule, IntervalsGrowWithTheBox) {
    struct Case {
        std::vector<Answer> answers;
        int due_day;
    };
    const Case cases[] = {
        {{{false, 100}}, 100},                          // due again at once
        {{{true, 100}}, 101},                           // box 1: a day
        {{{true, 100}, {true, 101}}, 104},              // box 2: 3 days
        {{{true, 100}, {true, 101}, {true, 104}}, 111}, // box 3: a week
        {{{true, 100}, {true, 101}, {true, 104}, {true, 111}}, 127},
        {{{true, 1}, {true, 2}, {true, 3}, {true, 4}, {true, 5}}, 40},
        {{{true, 1}, {true, 2}, {true, 3}, {true, 4}, {true, 5}, {true, 6}, {true, 7}}, 67},
        {{{true, 100}, {true, 101}, {false, 104}}, 104}, // a wrong answer starts again
    };
    for (const Case& c : cases) {
        const QuestionRecord record = Fold(c.answers);
        EXPECT_EQ(ReviewSchedule::DueDay(record), c.due_day) << c.answers.size();
        EXPECT_FALSE(ReviewSchedule::IsDue(record, c.due_day - 1));
        EXPECT_TRUE(ReviewSchedule::IsDue(record, c.due_day));
        EXPECT_TRUE(ReviewSchedule::IsDue(record, c.due_day + 30));
    }
    EXPECT_FALSE(ReviewSchedule::IsDue(QuestionRecord(), 100)); // never seen is not due
}

TEST(ReviewSchedule, ReviewOnAFixedDay) {
    const Exam pool = FiveGroups();
    // A first test on day 100: K1B01 right, K2A01 wrong.
    QuestionRecords records;
    records["K1B01"] = Fold({{true, 100}});
    records["K2A01"] = Fold({{false, 100}});
    using Names = std::vector<std::string>;
    // The same day: the missed question, then questions never seen in pool
    // order, five in all as the exam has five groups.
    EXPECT_EQ(ReviewSchedule::Questions(pool, records, 100),
              (Names{"K2A01", "K1A01", "K1A02", "K2A02", "K0A01"}));
    // Thirty days later the right one is due too, after the missed one.
    EXPECT_EQ(ReviewSchedule::Questions(pool, records, 130),
              (Names{"K2A01", "K1B01", "K1A01", "K1A02", "K2A02"}));

    // Due the same day: the lower box first, then pool order.
    records["K0B02"] = Fold({{true, 128}});              // box 1, due 129
    records["K0B01"] = Fold({{true, 125}, {true, 126}}); // box 2, due 129
    records["K0A01"] = Fold({{false, 129}});             // box 0, due 129
    records["K1A02"] = Fold({{false, 129}});             // box 0, due 129
    EXPECT_EQ(ReviewSchedule::Questions(pool, records, 135),
              (Names{"K2A01", "K1B01", "K1A02", "K0A01", "K0B02"}));

    // Fewer only when the pool has fewer: everything seen, little due.
    QuestionRecords all_right;
    for (const char* name : {"K1A01", "K1A02", "K1B01", "K2A01", "K2A02", "K0A01", "K0B01"})
        all_right[name] = Fold({{true, 100}, {true, 110}}); // due 113
    all_right["K0B02"] = Fold({{false, 111}});
    EXPECT_EQ(ReviewSchedule::Questions(pool, all_right, 112), Names{"K0B02"});
    EXPECT_EQ(ReviewSchedule::Questions(pool, all_right, 113).size(), 5u);
}

TEST(StudyProgress, FiguresBySubelementAndInWords) {
    const Exam pool = FiveGroups();
    const StudyProgress nothing(pool, {}, 100);
    EXPECT_EQ(nothing.Summary(), "Nothing is recorded yet for this pool.");
    EXPECT_EQ(nothing.DueLine(), "0 questions are due for review; 8 never seen");
    EXPECT_FALSE(nothing.next_due);

    QuestionRecords records;
    records["K1A01"] = Fold({{true, 100}});
    records["K1B01"] = Fold({{false, 100}});
    records["K0B01"] = Fold({{true, 90}, {true, 95}}); // due 98
    const StudyProgress progress(pool, records, 100);
    ASSERT_EQ(progress.rows.size(), 3u);
    EXPECT_EQ(progress.rows[0].title, "K1 Station Lore");
    EXPECT_EQ(progress.rows[2].title, "K0 Safety");
    EXPECT_EQ(StudyProgress::Words(progress.rows[0].tally),
              "1 right and 1 wrong the last time, 1 never seen; 1 due for review");
    EXPECT_EQ(StudyProgress::Words(progress.rows[1].tally),
              "0 right and 0 wrong the last time, 2 never seen; 0 due for review");
    EXPECT_EQ(StudyProgress::Words(progress.rows[2].tally),
              "1 right and 0 wrong the last time, 2 never seen; 1 due for review");
    EXPECT_EQ(progress.total.questions, 8);
    EXPECT_EQ(progress.DueLine(), "2 questions are due for review; 5 never seen");
    EXPECT_EQ(progress.Summary(), "Seen 3 of 8 questions, 2 right the last time. Chance to pass "
                                  "today: " +
                                      StudyProgress::Percent(progress.pass_chance) + ".");
    EXPECT_DOUBLE_EQ(progress.pass_chance, PassChance::OfPassing(pool, records));
    EXPECT_EQ(progress.next_due, 101);

    records.erase("K1B01");
    EXPECT_EQ(StudyProgress(pool, records, 100).DueLine(),
              "1 question is due for review; 6 never seen");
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
