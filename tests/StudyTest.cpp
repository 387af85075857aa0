// The bookkeeping of the study history without a display: the memory model,
// each question's record, the chance to pass, the review schedule and the
// progress figures.

#include "FirstAnswers.h"
#include "Fsrs.h"
#include "PassChance.h"
#include "PoolEdition.h"
#include "PoolText.h"
#include "QuestionRecord.h"
#include "ReviewSchedule.h"
#include "StudentPace.h"
#include "StudyProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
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

// A pool shaped like the real exam: 35 groups of 3 questions in 7
// subelements, 26 right needed.
Exam ThirtyFiveGroups() {
    std::string text = kHeader;
    for (int sub = 0; sub < 7; ++sub) {
        text += "SUBELEMENT K" + std::to_string(sub) + " - Part - [5]\n\n";
        for (char group = 'A'; group < 'F'; ++group)
            for (int n = 1; n <= 3; ++n)
                text += Block("K" + std::to_string(sub) + group + "0" + std::to_string(n));
    }
    return ReadPool(text);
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

TEST(Fsrs, FormulasAgainstValuesWorkedOutByHand) {
    // Worked out from the published FSRS-4.5 formulas and default parameters.
    using namespace Fsrs;
    EXPECT_DOUBLE_EQ(Retrievability(0, 3.7145), 1);
    EXPECT_DOUBLE_EQ(Retrievability(3.7145, 3.7145), 0.9); // stability: 90 % after S days
    EXPECT_DOUBLE_EQ(Retrievability(-5, 3.7145), 1);       // never more than now
    const std::pair<double, double> curve[] = {
        {Retrievability(10, 3.7145), 0.78290209},  // (1 + 19/81 · 10/3.7145)^−½
        {Retrievability(180, 3.7145), 0.28436110}, // half a year after one right answer
        {Retrievability(1, 0.4872), 0.82158946},   // a day after one wrong answer
        {DaysUntil(0.9, 14.8081), 14.8081},
        {DaysUntil(Retrievability(10, 3.7145), 3.7145), 10},
        {InitialStability(kAgain), 0.4872},
        {InitialStability(kGood), 3.7145},
        {InitialDifficulty(kAgain), 7.6214}, // 5.1618 + 2 · 1.2298
        {InitialDifficulty(kGood), 5.1618},
        {NextDifficulty(5.1618, kAgain), 6.901155}, // .031 · 5.1618 + .969 · (5.1618 + 2 · .8975)
        {NextDifficulty(7.6214, kGood), 7.5451524}, // .031 · 5.1618 + .969 · 7.6214
        {NextDifficulty(1, kAgain), 2.8683708},     // .031 · 5.1618 + .969 · 2.795
        {NextDifficulty(10, kAgain), 10},           // within 1 to 10
        {NextDifficulty(1, kGood), 1.1290158},      // .031 · 5.1618 + .969 · 1
        // Right four days after a first right answer, with R = 0.8934995.
        {StabilityAfterRecall(5.1618, 3.7145, 0.8934995006528), 14.8081005},
        {StabilityAfterRecall(5, 10, 1), 10}, // at once: nothing gained
        {StabilityAfterLapse(5.1618, 3.7145, 0.8934995006528), 1.43323449},
        {StabilityAfterLapse(7.6214, 0.4872, 1), 0.24663833},
    };
    for (std::size_t n = 0; n < std::size(curve); ++n)
        EXPECT_NEAR(curve[n].first, curve[n].second, 1e-6) << n;
}

TEST(QuestionRecord, MemoryFromAnswerHistories) {
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        double stability;
        int due_day;
    };
    const Case cases[] = {
        {"right once", {{true, 100}}, 3.7145, 104},
        {"wrong once: due at once", {{false, 100}}, 0.4872, 100},
        {"right twice the same day counts once", {{true, 100}, {true, 100}}, 3.7145, 104},
        {"right again four days later", {{true, 100}, {true, 104}}, 14.8081005, 119},
        {"right again after 100 days", {{true, 100}, {true, 200}}, 91.5825442, 292},
        {"wrong the next day", {{true, 100}, {false, 101}}, 1.26968840, 101},
        {"right after wrong the same day", {{false, 100}, {true, 100}}, 0.4872, 101},
        {"right ten days after wrong", {{false, 100}, {true, 110}}, 8.45348493, 119},
        // The clock runs forward only.
        {"right dated before the answer before counts as the same day",
         {{true, 100}, {true, 90}},
         3.7145,
         104},
        {"a clock flipping between two dates gains one review",
         {{true, 100}, {true, 200}, {true, 100}, {true, 200}, {true, 100}},
         91.5825442,
         292},
        {"wrong dated before the answer before is due at once",
         {{true, 100}, {false, 50}},
         1.21035957,
         100},
    };
    for (const Case& c : cases) {
        const QuestionRecord record = Fold(c.answers);
        EXPECT_EQ(record.answers, static_cast<int>(c.answers.size())) << c.what;
        EXPECT_TRUE(record.Seen()) << c.what;
        EXPECT_EQ(record.RightLastTime(), c.answers.back().first) << c.what;
        EXPECT_EQ(record.first_right, c.answers.front().first) << c.what;
        EXPECT_NEAR(record.stability, c.stability, 1e-6) << c.what;
        EXPECT_EQ(record.DueDay(), c.due_day) << c.what;
        if (record.RightLastTime()) { // answered right: not due before
            EXPECT_FALSE(record.IsDue(c.due_day - 1)) << c.what;
        }
        EXPECT_TRUE(record.IsDue(c.due_day)) << c.what;
        EXPECT_TRUE(record.IsDue(c.due_day + 30)) << c.what;
    }
    EXPECT_FALSE(QuestionRecord().Seen());
    EXPECT_FALSE(QuestionRecord().IsDue(100)); // never seen is not due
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

TEST(PassChance, GuessingAndForgettingOnFixedDays) {
    // Known before: 0 for a first right answer as likely as a guess, 1 for
    // one as likely as a known question's (1 − slip), linear between.
    const std::pair<double, double> before[] = {{0.25, 0}, {0.95, 1}, {0.6, 0.5}, {0.1, 0}, {1, 1}};
    for (const auto& [first_right, known] : before)
        EXPECT_DOUBLE_EQ(QuestionRecord::KnownBefore(first_right), known) << first_right;

    struct Case {
        const char* what;
        std::vector<Answer> answers;
        double before; // the chance it was known before the first answer
        int day;
        double known;
        double right; // the chance of a right answer on `day`
    };
    // Bayes' rule with guess 1/4 and slip 5 %, then a 20 % chance of learning
    // from the answer shown: one right answer from even odds is known with
    // .5 · .95 / (.5 · .95 + .5 · .25) = .791667, and .791667 + .2 · .208333.
    const Case cases[] = {
        {"right once, that day", {{true, 100}}, 0.5, 100, 0.833333, 0.833333},
        {"right once, half a year later", {{true, 100}}, 0.5, 280, 0.833333, 0.408423},
        {"wrong once, that day", {{false, 100}}, 0.5, 100, 0.25, 0.425},
        {"right once, not known before: a guess", {{true, 100}}, 0, 100, 0.2, 0.39},
        {"known before stays known", {{true, 100}}, 1, 100, 1, 0.95},
        {"right on two days", {{true, 100}, {true, 104}}, 0.5, 104, 0.956716, 0.919701},
        {"right twice the same day counts once",
         {{true, 100}, {true, 100}},
         0.5,
         100,
         0.833333,
         0.833333},
        // A wrong answer dated after today: recalled as if given today.
        {"answered on a day after today", {{false, 100}}, 0.5, 90, 0.25, 0.425},
    };
    for (const Case& c : cases) {
        const QuestionRecord record = Fold(c.answers);
        EXPECT_NEAR(record.Known(c.before), c.known, 1e-6) << c.what;
        EXPECT_NEAR(record.RightChance(c.before, c.day), c.right, 1e-6) << c.what;
    }

    // Forgetting: lower every day, towards a guess, never below what a known
    // question gives up by slips.
    const QuestionRecord right_once = Fold({{true, 100}});
    for (int day = 100; day < 2000; ++day)
        ASSERT_LT(right_once.RightChance(0.5, day + 1), right_once.RightChance(0.5, day)) << day;
    EXPECT_GT(right_once.RightChance(0.5, 100 + 36500), 0.25 * (1 - 0.05));
    // A never-seen question gets the chance of a first answer.
    EXPECT_DOUBLE_EQ(PassChance::OfQuestion(nullptr, 0.4, 100), 0.4);
    EXPECT_DOUBLE_EQ(PassChance::OfQuestion(&right_once, 0.6, 280),
                     right_once.RightChance(0.5, 280));
}

TEST(PassChance, NeverSeenFromTheFirstAnswersOfTheSubelement) {
    const Exam pool = FiveGroups(); // K1: 3 questions, K2: 2, K0: 3
    QuestionRecords records;
    const FirstAnswers none(pool, records);
    for (std::size_t sub = 0; sub < 4; ++sub)
        EXPECT_DOUBLE_EQ(none.Right(sub), 0.25) << sub; // nothing to go by: a guess

    records["K1A01"] = Fold({{true, 100}, {false, 101}}); // the first answer counts
    records["K1A02"] = Fold({{true, 100}});
    records["K1B01"] = Fold({{false, 100}, {true, 101}});
    records["Q9Z99"] = Fold({{true, 100}}); // not in the pool: left out
    const FirstAnswers first(pool, records);
    // Two of three right. The pool leans on five guesses: (2 + 5 · .25) / (3 +
    // 5) = .40625; K1 on five of the pool's: (2 + 5 · .40625) / (3 + 5).
    EXPECT_DOUBLE_EQ(first.Right(0), 0.50390625);
    EXPECT_DOUBLE_EQ(first.Right(1), 0.40625);
    EXPECT_DOUBLE_EQ(first.Right(2), 0.40625);
    // A question's own first answer is left out of its own estimate:
    // (1 + 1.25) / 7 for the pool, then (1 + 5 · that) / 7.
    EXPECT_NEAR(first.Right(0, &records["K1A01"]), (1 + 5 * (2.25 / 7)) / 7, 1e-15);
    EXPECT_NEAR(first.Right(0, &records["K1B01"]), (2 + 5 * (3.25 / 7)) / 7, 1e-15);

    // More first answers weigh more: 12 of 15 right in K0.
    const Exam big = ThirtyFiveGroups();
    QuestionRecords many;
    int n = 0;
    for (const Topic& topic : big.subelement[0].topic)
        for (const Question& question : topic.question)
            many[question.name] = Fold({{n++ % 5 != 0, 100}});
    const double in_pool = (12 + 5 * 0.25) / 20;
    EXPECT_NEAR(FirstAnswers(big, many).Right(0), (12 + 5 * in_pool) / 20, 1e-15);
    EXPECT_NEAR(FirstAnswers(big, many).Right(3), in_pool, 1e-15);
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
    records["K1A01"] = Fold({{true, 100}});
    records["K1B01"] = Fold({{false, 100}});
    records["K0B01"] = Fold({{true, 100}, {true, 101}});
    records["K0B02"] = Fold({{true, 100}, {true, 101}});
    records["Q9Z99"] = Fold({{true, 100}}); // not in the pool: left out
    const FirstAnswers first(pool, records);
    const auto chance = [&](const char* name, std::size_t sub) {
        const auto found = records.find(name);
        const QuestionRecord* record = found == records.end() ? nullptr : &found->second;
        return PassChance::OfQuestion(record, first.Right(sub, record), 110);
    };
    const std::vector<double> groups = {
        (chance("K1A01", 0) + chance("K1A02", 0)) / 2, chance("K1B01", 0),
        (chance("K2A01", 1) + chance("K2A02", 1)) / 2, chance("K0A01", 2),
        (chance("K0B01", 2) + chance("K0B02", 2)) / 2};
    EXPECT_NEAR(PassChance::OfPassing(pool, records, 110), Enumerated(groups, 4), 1e-15);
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
    EXPECT_NEAR(PassChance::OfPassing(pool, records, 110), by_hand, 1e-15);
    // Never studied: each group a guess, 4 of 5 needed.
    EXPECT_NEAR(PassChance::OfPassing(pool, {}, 110),
                5 * 0.75 * 0.25 * 0.25 * 0.25 * 0.25 + 0.25 * 0.25 * 0.25 * 0.25 * 0.25, 1e-15);
}

TEST(PassChance, FirstPassThenHalfAYearThenStudiedAgain) {
    // A first pass over a pool shaped like the real exam, every question
    // answered once on day 100, a given share of them right.
    const Exam pool = ThirtyFiveGroups();
    const auto first_pass = [&](int right_in_ten) {
        QuestionRecords records;
        int n = 0;
        for (const Subelement& sub : pool.subelement)
            for (const Topic& topic : sub.topic)
                for (const Question& question : topic.question)
                    records[question.name] = Fold({{n++ % 10 < right_in_ten, 100}});
        return records;
    };
    // Who knows most questions and guesses the rest passes most sample exams.
    EXPECT_GE(PassChance::OfPassing(pool, first_pass(8), 100), 0.5);
    EXPECT_GE(PassChance::OfPassing(pool, first_pass(8), 101), 0.5);
    EXPECT_LE(PassChance::OfPassing(pool, first_pass(5), 100), 0.1);
    EXPECT_LE(PassChance::OfPassing(pool, first_pass(5), 101), 0.1);

    // Everything right, then half a year without study: clearly lower.
    QuestionRecords records = first_pass(10);
    const double next_day = PassChance::OfPassing(pool, records, 101);
    const double half_a_year = PassChance::OfPassing(pool, records, 281);
    EXPECT_GT(next_day, 0.9);
    EXPECT_LT(half_a_year, next_day / 2);
    // Studied again, everything right: back up, and nothing due the next day.
    for (auto& [name, record] : records)
        record.Add(true, 281);
    EXPECT_GT(PassChance::OfPassing(pool, records, 282), 0.9);
    const StudyProgress progress(pool, records, 282);
    EXPECT_EQ(progress.total.due, 0);
    ASSERT_TRUE(progress.next_due);
    EXPECT_GT(*progress.next_due, 282);
}

TEST(StudentPace, FittedFromTheStudentsOwnAnswers) {
    // Every question of a pool shaped like the real exam answered alike.
    const Exam pool = ThirtyFiveGroups();
    const auto everywhere = [&](const std::vector<Answer>& answers) {
        QuestionRecords records;
        for (const Subelement& sub : pool.subelement)
            for (const Topic& topic : sub.topic)
                for (const Question& question : topic.question)
                    records[question.name] = Fold(answers);
        return records;
    };
    const auto fit = [&](const QuestionRecords& records) {
        return StudentPace::Fit(pool, records, FirstAnswers(pool, records));
    };
    const QuestionRecord::Pace own;
    // A first pass tells nothing of the pace: the model's own.
    const QuestionRecord::Pace first = fit(everywhere({{true, 100}}));
    EXPECT_EQ(first.learn, own.learn);
    EXPECT_EQ(first.clock, own.clock);
    EXPECT_EQ(first.growth, own.growth);
    // Missed first, then right the next day and a week later: learns fast.
    EXPECT_GT(fit(everywhere({{false, 100}, {true, 101}, {true, 108}})).learn, own.learn);
    // Missed again and again the same day, the answer shown each time: learns
    // slowly.
    EXPECT_LT(fit(everywhere({{false, 100}, {false, 100}, {false, 100}, {false, 100}, {true, 100}}))
                  .learn,
              own.learn);
    // Right, then missed four days later, again and again: forgets fast,
    // and the chance and the review follow.
    const QuestionRecords forgets =
        everywhere({{true, 100}, {false, 104}, {true, 104}, {false, 108}, {true, 108}});
    EXPECT_GT(fit(forgets).clock, own.clock);
    EXPECT_LT(PassChance::OfPassing(pool, forgets, 112),
              PassChance::AtLeast(
                  std::vector<double>(35, forgets.begin()->second.RightChance(1, 112)), 26));
    const QuestionRecord& one = forgets.begin()->second;
    EXPECT_LT(one.Retrievability(112, fit(forgets)), one.Retrievability(112));
    EXPECT_LE(one.DueDay(fit(forgets)), one.DueDay());
    // Right after a month and after two more: forgets slowly.
    EXPECT_LT(fit(everywhere({{true, 100}, {true, 130}, {true, 190}})).clock, own.clock);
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

    // Among those due, the least likely recalled first, then pool order.
    records["K0B02"] = Fold({{true, 110}});              // faded for 25 days
    records["K0B01"] = Fold({{true, 125}, {true, 126}}); // faded for 9 days, more stable
    records["K0A01"] = Fold({{false, 129}});
    records["K1A02"] = Fold({{false, 129}, {true, 130}, {false, 135}});
    const Names due = ReviewSchedule::Questions(pool, records, 135);
    EXPECT_EQ(due, (Names{"K2A01", "K0A01", "K1B01", "K0B02", "K1A02"}));
    const FirstAnswers first(pool, records);
    const auto recall = [&](const std::string& name) {
        const QuestionRecord& record = records.at(name);
        const std::size_t sub = name[1] == '1' ? 0 : name[1] == '2' ? 1 : 2;
        return record.Recall(QuestionRecord::KnownBefore(first.Right(sub, &record)), 135);
    };
    for (std::size_t n = 1; n < due.size(); ++n)
        EXPECT_LE(recall(due[n - 1]), recall(due[n])) << due[n];

    // Fewer only when the pool has fewer: everything seen, little due.
    QuestionRecords all_right;
    for (const char* name : {"K1A01", "K1A02", "K1B01", "K2A01", "K2A02", "K0A01", "K0B01"})
        all_right[name] = Fold({{true, 100}, {true, 110}}); // due 138
    all_right["K0B02"] = Fold({{false, 111}});
    EXPECT_EQ(ReviewSchedule::Questions(pool, all_right, 137), Names{"K0B02"});
    // Every answer right after ten days: this student forgets more slowly
    // than the model's own pace, and the others fall due later.
    const std::optional<int> due_day = StudyProgress(pool, all_right, 137).next_due;
    ASSERT_TRUE(due_day);
    EXPECT_GE(*due_day, 138);
    EXPECT_EQ(ReviewSchedule::Questions(pool, all_right, *due_day - 1), Names{"K0B02"});
    EXPECT_EQ(ReviewSchedule::Questions(pool, all_right, *due_day).size(), 5u);
}

TEST(StudyProgress, FiguresBySubelementAndInWords) {
    const Exam pool = FiveGroups();
    const StudyProgress nothing(pool, {}, 100);
    EXPECT_EQ(nothing.Summary(), "Nothing is recorded yet for this pool.");
    EXPECT_EQ(nothing.DueLine(),
              "0 questions are due for review (missed, or recall below 90 %); 8 never seen");
    EXPECT_FALSE(nothing.next_due);

    QuestionRecords records;
    records["K1A01"] = Fold({{true, 100}});
    records["K1B01"] = Fold({{false, 100}});
    records["K0B01"] = Fold({{true, 80}, {true, 81}}); // due 88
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
    EXPECT_EQ(progress.DueLine(),
              "2 questions are due for review (missed, or recall below 90 %); 5 never seen");
    EXPECT_EQ(progress.Summary(), "Seen 3 of 8 questions, 2 right the last time. Chance to pass "
                                  "today: " +
                                      StudyProgress::Percent(progress.pass_chance) + ".");
    EXPECT_DOUBLE_EQ(progress.pass_chance, PassChance::OfPassing(pool, records, 100));
    EXPECT_EQ(progress.next_due, 104);

    records.erase("K1B01");
    EXPECT_EQ(StudyProgress(pool, records, 100).DueLine(),
              "1 question is due for review (missed, or recall below 90 %); 6 never seen");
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
