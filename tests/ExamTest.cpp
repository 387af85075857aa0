/*
 * Checks how Exam builds lists of UserQuestion records from a fixed 27-question pool: a sample
 * exam with one question per topic, the whole pool, one subelement, a list of names, and scores by
 * subelement. Fixed std::srand seeds, followed by a count of the std::rand draws that follow, pin
 * down how many random numbers each build takes, since the orders that later builds give depend on
 * it. UserQuestion::total_num is a static counter: SetUp resets it, and tests check how much each
 * build adds. Every new record must be numbered from 1 and not yet answered.
 */
#include "Exam.h"
#include "ReviewSchedule.h"
#include "utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

namespace {

// A pool of three subelements with 2, 3 and 4 topics of three questions each.
Exam MakePool() {
    Exam exam;
    exam.name = "Kestrel";
    exam.letter = "K";
    const int topics[] = {2, 3, 4};
    for (int s = 0; s < 3; ++s) {
        Subelement sub;
        sub.number = std::to_string(s + 1);
        sub.name = "Sub " + sub.number;
        for (int t = 0; t < topics[s]; ++t) {
            Topic topic;
            topic.area = std::string(1, static_cast<char>('A' + t));
            for (int n = 1; n <= 3; ++n) {
                // Names follow letter, subelement number, topic letter, "0" and n, e.g. K2C03, so
                // sorting them gives pool order.
                Question q("K" + sub.number + topic.area + "0" + std::to_string(n));
                q.choice = {"a", "b", "c", "d"};
                q.answer = "a";
                topic.question.push_back(q);
            }
            topic.question_num = 3;
            sub.topic.push_back(topic);
        }
        sub.question_num = 3 * topics[s];
        sub.name = "Sub " + sub.number;
        exam.subelement.push_back(sub);
    }
    // 3 questions × (2 + 3 + 4) topics = 27.
    exam.question_num = 27;
    return exam;
}

std::vector<std::string> Names(const Exam::TestList& test) {
    std::vector<std::string> names;
    for (const UserQuestion& uq : test)
        names.push_back(uq.question.name);
    return names;
}

// A new record is numbered from 1 in list order, is not answered, and has users_answer -1.
void ExpectNumbered(const Exam::TestList& test) {
    for (std::size_t i = 0; i < test.size(); ++i) {
        EXPECT_EQ(test[i].number, static_cast<int>(i + 1));
        EXPECT_FALSE(test[i].answered);
        EXPECT_EQ(test[i].users_answer, -1);
    }
}

class TestAssembly : public testing::Test {
protected:
    // The counter is static and keeps growing across builds and tests, so it is reset to make each
    // test's counts its own.
    void SetUp() override { UserQuestion::total_num = 0; }
    Exam exam = MakePool();
};

} // namespace

TEST_F(TestAssembly, SampleExamTakesOneQuestionFromEveryTopic) {
    std::srand(17);
    const auto test = exam.GetSampleTest(true);
    ASSERT_EQ(test->size(), 9u);
    EXPECT_EQ(UserQuestion::total_num, 9);
    ExpectNumbered(*test);
    std::set<std::string> topics;
    for (const UserQuestion& uq : *test)
        topics.insert(uq.question.name.substr(0, 3));
    EXPECT_EQ(topics.size(), 9u);
}

TEST_F(TestAssembly, SampleExamDrawsTopicShufflesThenTheListShuffle) {
    // Unshuffled: one question per topic in pool order, and the topic's
    // question is the one a shuffle of its places puts in front.
    std::srand(23);
    const auto plain = exam.GetSampleTest(false);
    // This notes the next random number, so the draws the build took can be counted by replaying
    // the seed.
    const int after_plain = std::rand();
    std::vector<std::string> topics_in_order;
    for (const UserQuestion& uq : *plain)
        topics_in_order.push_back(uq.question.name.substr(0, 3));
    EXPECT_EQ(topics_in_order, (std::vector<std::string>{"K1A", "K1B", "K2A", "K2B", "K2C", "K3A",
                                                         "K3B", "K3C", "K3D"}));
    std::srand(23);
    std::size_t i = 0;
    for (const Subelement& s : exam.subelement)
        for (const Topic& t : s.topic) {
            // Replaying seed 23, ShuffleFirst over one topic's three places must put the chosen
            // question in front, topic by topic in pool order.
            std::vector<std::size_t> places = {0, 1, 2};
            ShuffleFirst(places, places.size());
            EXPECT_EQ((*plain)[i++].question.name, t.question[places.front()].name);
        }
    // The pool keeps its own order.
    EXPECT_EQ(Names(*exam.GetAllQuestions(false)), Names(*MakePool().GetAllQuestions(false)));

    // Nine topics of three questions take 2 numbers each; the list shuffle 8 more.
    std::srand(23);
    for (int k = 0; k < 18; ++k)
        std::rand();
    EXPECT_EQ(after_plain, std::rand());

    Exam again = MakePool();
    std::srand(23);
    const auto mixed = again.GetSampleTest(true);
    const int after_mixed = std::rand();
    std::srand(23);
    // 18 draws for the topics plus 8 for mixing the nine records: 26 in all.
    for (int k = 0; k < 18 + 8; ++k)
        std::rand();
    EXPECT_EQ(after_mixed, std::rand());
    ExpectNumbered(*mixed);
}

TEST_F(TestAssembly, AllQuestionsInFileOrderOrMixed) {
    const auto plain = exam.GetAllQuestions(false);
    ASSERT_EQ(plain->size(), 27u);
    EXPECT_EQ(plain->front().question.name, "K1A01");
    EXPECT_EQ((*plain)[3].question.name, "K1B01");
    EXPECT_EQ(plain->back().question.name, "K3D03");
    ExpectNumbered(*plain);

    std::srand(3);
    const auto mixed = exam.GetAllQuestions(true);
    // The plain list and the mixed list each added 27.
    EXPECT_EQ(UserQuestion::total_num, 54);
    ExpectNumbered(*mixed);
    EXPECT_NE(Names(*mixed), Names(*plain));
    // With seed 3 the mixed order differs from the plain one, but sorting the names gives back
    // pool order, so no question is lost or repeated.
    auto sorted = Names(*mixed);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, Names(*plain));
}

TEST_F(TestAssembly, SubelementByExactName) {
    // With two subelements named "Sub 1", only the first, with its 2 topics × 3 questions, is
    // used.
    exam.subelement[2].name = "Sub 1"; // a second subelement of the same name
    const auto first = exam.GetSubelementQuestions("Sub 1", false);
    ASSERT_EQ(first->size(), 6u);
    EXPECT_EQ(Names(*first),
              (std::vector<std::string>{"K1A01", "K1A02", "K1A03", "K1B01", "K1B02", "K1B03"}));
    ExpectNumbered(*first);
    EXPECT_EQ(UserQuestion::total_num, 6);

    // Names must match exactly, so case, a trailing space and an empty name all miss. A miss takes
    // no random number, even with mixing on.
    for (const char* other : {"Sub 9", "sub 1", "Sub 1 ", ""}) {
        std::srand(4);
        EXPECT_TRUE(exam.GetSubelementQuestions(other, true)->empty()) << other;
        const int next = std::rand();
        std::srand(4);
        EXPECT_EQ(next, std::rand());
    }
    EXPECT_EQ(UserQuestion::total_num, 6);
}

TEST_F(TestAssembly, QuestionsFromAListKeepItsOrderAndRepeats) {
    // Repeats are kept and order follows the list. Names that match nothing exactly, with a wrong
    // case, a trailing space, or an unknown letter or subelement, are dropped.
    const auto test = exam.GetQuestionsFromList(
        {"K3D02", "K1A01", "K2B03", "K1A01", "K1A01 ", "k1a02", "", "Q1A01", "K9A01"}, false);
    EXPECT_EQ(Names(*test), (std::vector<std::string>{"K3D02", "K1A01", "K2B03", "K1A01"}));
    ExpectNumbered(*test);
    EXPECT_EQ(UserQuestion::total_num, 4);
    EXPECT_EQ((*test)[0].question.choice.size(), 4u); // the pool question, not the key

    EXPECT_TRUE(exam.GetQuestionsFromList({}, true)->empty());
    // A trailing \r is not trimmed, so "K1A01\r" matches nothing.
    EXPECT_TRUE(exam.GetQuestionsFromList({"X", "K1A01\r"}, true)->empty());
    EXPECT_EQ(UserQuestion::total_num, 4);
}

TEST_F(TestAssembly, QuestionsFromAListFindSubelementZero) {
    Exam pool = MakePool();
    // Subelement 2 becomes "0", and its questions K2.. become K0.., so that lookup of a subelement
    // numbered zero is checked.
    pool.subelement[1].number = "0";
    for (Topic& t : pool.subelement[1].topic)
        for (Question& q : t.question)
            q.name[1] = '0';
    const auto test = pool.GetQuestionsFromList({"K0C03", "K3A01", "K0A01"}, false);
    EXPECT_EQ(Names(*test), (std::vector<std::string>{"K0C03", "K3A01", "K0A01"}));
}

TEST_F(TestAssembly, OneRecordDrawsNothingForTheListShuffle) {
    std::srand(8);
    const auto test = exam.GetQuestionsFromList({"K2C02"}, true);
    // A single record takes no draw for mixing, as the replayed seed shows.
    ASSERT_EQ(test->size(), 1u);
    EXPECT_EQ(test->front().number, 1);
    const int next = std::rand();
    std::srand(8);
    EXPECT_EQ(next, std::rand());
}

TEST_F(TestAssembly, SubelementList) {
    EXPECT_EQ(*exam.GetSubelementList(), (std::vector<std::string>{"Sub 1", "Sub 2", "Sub 3"}));
    EXPECT_TRUE(Exam().GetSubelementList()->empty());
    EXPECT_TRUE(Exam().GetSampleTest(true)->empty());
    EXPECT_TRUE(Exam().GetAllQuestions(true)->empty());
}

TEST_F(TestAssembly, RecordsAreCopiesOfThePool) {
    const auto test = exam.GetAllQuestions(false);
    // Records hold copies: changing the pool afterwards leaves the record's text empty.
    exam.subelement[0].topic[0].question[0].value = "changed";
    EXPECT_EQ(test->front().question.value, "");
}

TEST_F(TestAssembly, ScoreBySubelementOfTheTest) {
    // K9Z99 matches nothing and is dropped. Scores come only for subelements that were asked, in
    // pool order (K1 before K3, though K3B01 came first), titled by letter and number, then the
    // subelement's name.
    auto test = exam.GetQuestionsFromList({"K3B01", "K1A02", "K1A01", "K3D03", "K9Z99"}, false);
    (*test)[0].correct = true; // K3B01
    (*test)[2].correct = true; // K1A01
    const auto scores = exam.ScoreBySubelement(*test);
    ASSERT_EQ(scores.size(), 2u); // nothing was asked from Sub 2
    EXPECT_EQ(scores[0].title, "K1 Sub 1");
    EXPECT_EQ(scores[0].right, 1);
    EXPECT_EQ(scores[0].questions, 2);
    EXPECT_EQ(scores[1].title, "K3 Sub 3");
    EXPECT_EQ(scores[1].right, 1);
    EXPECT_EQ(scores[1].questions, 2);
    EXPECT_TRUE(exam.ScoreBySubelement({}).empty());
}

TEST_F(TestAssembly, ASampleExamLeavesThePoolInItsOrderForEveryTestAfter) {
    // Each format without shuffling, as a run makes it from the pool.
    struct Case {
        const char* format;
        std::function<std::unique_ptr<Exam::TestList>(const Exam&)> make;
    };
    const Case cases[] = {
        {"all questions", [](const Exam& pool) { return pool.GetAllQuestions(false); }},
        {"one subelement",
         [](const Exam& pool) { return pool.GetSubelementQuestions("Sub 3", false); }},
        {"a list",
         [](const Exam& pool) {
             return pool.GetQuestionsFromList({"K2B03", "K2B01"}, false);
         }},
        {"a review of never seen questions",
         [](const Exam& pool) {
             return pool.GetQuestionsFromList(ReviewSchedule::Questions(pool, {}, 20000), false);
         }},
        {"a sample exam without mixing the list",
         [](const Exam& pool) {
             // The same seed before both builds makes the fresh and the used pool draw the same
             // topic questions.
             std::srand(5);
             return pool.GetSampleTest(false);
         }},
    };
    for (const Case& c : cases) {
        const Exam fresh = MakePool();
        const auto expected = Names(*c.make(fresh));
        Exam run = MakePool();
        // Three mixed sample exams on the same pool must leave the lists built after them
        // unchanged.
        for (unsigned seed = 1; seed <= 3; ++seed) { // a few sample exams first
            std::srand(seed);
            run.GetSampleTest(true);
        }
        EXPECT_EQ(Names(*c.make(run)), expected) << c.format;
    }
}
