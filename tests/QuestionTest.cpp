/*
 * Tests Question ordering as a std::set key and the shuffles at each level of an Exam. The
 * shuffles draw from std::rand, so tests reseed with std::srand and then call ExpectDrawn.
 * ExpectDrawn replays the seed to check exactly how many numbers the code consumed.
 */
#include "Question.h"
#include "Exam.h"
#include "Subelement.h"
#include "Topic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// The value rand() gives after skipping `draws` numbers of the sequence of seed.
int RandAfter(unsigned seed, int draws) {
    // Reseeds the global generator, so it may run only after the code under test has finished
    // drawing.
    std::srand(seed);
    for (int i = 0; i < draws; ++i)
        std::rand();
    return std::rand();
}

// Checks that exactly `draws` numbers were taken since srand(seed).
void ExpectDrawn(unsigned seed, int draws) {
    // The next number is taken before RandAfter reseeds. In the other order the check would
    // compare the replay with itself.
    const int next = std::rand();
    EXPECT_EQ(next, RandAfter(seed, draws));
}

Question WithChoices() {
    Question q("K1A01");
    q.choice = {"a", "b", "c", "d"};
    q.answer = "c";
    return q;
}

} // namespace

TEST(QuestionOrder, NamesWithSubelementZeroLast) {
    struct Case {
        const char* lhs;
        const char* rhs;
        bool less;
    };
    // Subelement 0 sorts after 9. Otherwise names compare by subelement, group letter and number,
    // and a name sorts before a longer one that starts the same way.
    const Case cases[] = {
        {"K9A01", "K0A01", true},  {"K0A01", "K9A01", false}, {"K0A01", "K0B01", true},
        {"K0B01", "K0A01", false}, {"K1A02", "K1A10", true},  {"K1A10", "K1A02", false},
        {"K1A01", "K1A01", false}, {"K1A0", "K1A01", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Question(c.lhs) < Question(c.rhs), c.less) << c.lhs << " < " << c.rhs;
}

TEST(QuestionOrder, PoolWithoutLetterFindsEveryName) {
    // A pool without a name gives names without its letter, whose second
    // character may be the 0 of a question number.
    const std::vector<std::string> names = {"3A12", "A07", "A48", "C56",  "C15", "2B89",
                                            "A34",  "A88", "B31", "9C65", "A70", "C85"};
    std::set<Question> pool;
    for (const std::string& name : names)
        pool.insert(Question(name));
    // Every name must stay distinct under the ordering, or the set would merge two of them.
    EXPECT_EQ(pool.size(), names.size());
    for (const std::string& name : names)
        EXPECT_NE(pool.find(Question(name)), pool.end()) << name;
}

TEST(QuestionOrder, KeyFindsPoolQuestionWhateverItHolds) {
    std::set<Question> pool;
    Question full = WithChoices();
    full.value = "text";
    pool.insert(full);
    pool.insert(Question("K0A01"));
    // The ordering looks only at the name, so a bare key finds the full record, and the comparison
    // is case-sensitive.
    const auto found = pool.find(Question("K1A01"));
    ASSERT_NE(found, pool.end());
    EXPECT_EQ(found->value, "text");
    EXPECT_EQ(pool.find(Question("k1a01")), pool.end());
}

TEST(Shuffle, ChoicesDrawOneNumberPerPlaceAfterTheFirst) {
    // Exchange i with rand() % (i + 1) for i = 1..3, from the same seed.
    std::srand(42);
    const int r1 = std::rand() % 2, r2 = std::rand() % 3, r3 = std::rand() % 4;
    std::vector<std::string> expected = {"a", "b", "c", "d"};
    std::swap(expected[1], expected[r1]);
    std::swap(expected[2], expected[r2]);
    std::swap(expected[3], expected[r3]);

    Question q = WithChoices();
    std::srand(42);
    q.shuffle_choices(false);
    EXPECT_EQ(q.choice, expected);
    ExpectDrawn(42, 3);
    EXPECT_EQ(q.answer, "c"); // the answer is a text and stays valid
}

TEST(Shuffle, StaticFourthChoiceNeverMoves) {
    std::set<std::string> fourth_seen, first_seen;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        Question fixed = WithChoices();
        std::srand(seed);
        fixed.shuffle_choices(true);
        EXPECT_EQ(fixed.choice[3], "d");
        // With a fixed fourth choice only places 1 and 2 are shuffled, so two numbers are drawn.
        ExpectDrawn(seed, 2);

        Question free = WithChoices();
        std::srand(seed);
        free.shuffle_choices(false);
        fourth_seen.insert(free.choice[3]);
        first_seen.insert(free.choice[0]);
    }
    // Over 200 seeds the free shuffle puts every text both first and fourth.
    EXPECT_EQ(fourth_seen.size(), 4u);
    EXPECT_EQ(first_seen.size(), 4u);
}

TEST(Shuffle, ShortSequencesDrawNothing) {
    Topic one;
    one.question.push_back(Question("K1A01"));
    Subelement none;
    Exam exam;
    std::srand(9);
    one.shuffle_questions();
    none.shuffle_topics();
    exam.shuffle_subelements();
    EXPECT_EQ(one.question[0].name, "K1A01");
    // With one element or none no number is drawn.
    ExpectDrawn(9, 0);
}

TEST(Shuffle, WholeRecordsMoveAndEachLevelDrawsCountMinusOne) {
    Topic topic;
    for (const char* n : {"K1A01", "K1A02", "K1A03", "K1A04", "K1A05"}) {
        Question q(n);
        q.value = std::string("text of ") + n;
        topic.question.push_back(q);
    }
    std::srand(5);
    topic.shuffle_questions();
    // Five questions take four draws, and each record moves whole, its text still matching its
    // name.
    ExpectDrawn(5, 4);
    for (const Question& q : topic.question)
        EXPECT_EQ(q.value, "text of " + q.name);

    Subelement sub;
    sub.topic.resize(3);
    Exam exam;
    exam.subelement.resize(6);
    std::srand(6);
    sub.shuffle_topics();
    exam.shuffle_subelements();
    // Count minus one per level: 3 topics take 2 draws and 6 subelements take 5.
    ExpectDrawn(6, 2 + 5);
}

TEST(Shuffle, EqualTextsBothStayEqualToAnswer) {
    Question q("K1A01");
    q.choice = {"same", "other", "same", "last"};
    q.answer = "same";
    std::srand(3);
    q.shuffle_choices(false);
    // Both copies of "same" survive because the shuffle exchanges elements and never matches on
    // text.
    EXPECT_EQ(std::count(q.choice.begin(), q.choice.end(), "same"), 2);
}
