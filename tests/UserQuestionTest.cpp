/*
 * Checks a question record's starting values and the one needs-work list that every record shares.
 * Adding appends a name; removing takes out the last entry equal to it and ignores names that are
 * not there. ResetTest puts the test's totals and window position back to their defaults and
 * empties the list. AddUnansweredToWorkList adds each unanswered question not yet marked, and
 * marks it. The list is static, so the fixture empties it around each test.
 */
#include "UserQuestion.h"

#include <gtest/gtest.h>

namespace {

class WorkList : public testing::Test {
protected:
    // Clearing on both sides keeps entries left by another test, or by a failed one, out of this
    // test's expectations.
    void SetUp() override { UserQuestion::GetWorkList()->clear(); }
    void TearDown() override { UserQuestion::GetWorkList()->clear(); }
    UserQuestion record{Question("K1A01")};
    // A reference to the very vector the records change, so each expectation reads the list
    // directly.
    std::vector<std::string>& list = *UserQuestion::GetWorkList();
};

} // namespace

TEST(UserQuestion, NewRecords) {
    Question q("K1A01");
    q.value = "text";
    const UserQuestion plain(q);
    EXPECT_EQ(plain.number, 0);
    EXPECT_FALSE(plain.answered);
    EXPECT_FALSE(plain.correct);
    EXPECT_EQ(plain.users_answer, -1);
    EXPECT_FALSE(plain.add_to_worklist);
    EXPECT_EQ(plain.question.value, "text");
    EXPECT_EQ(UserQuestion(7, q).number, 7);
}

TEST_F(WorkList, RemoveTakesTheLastEqualEntry) {
    record.AddToWorkList("A");
    record.AddToWorkList("B");
    record.AddToWorkList("A");
    record.AddToWorkList("C");
    // From A, B, A, C the removal takes the second A at index 2, leaving A, B, C; the next one
    // takes the remaining A.
    record.RemoveFromWorkList("A");
    EXPECT_EQ(list, (std::vector<std::string>{"A", "B", "C"}));
    record.RemoveFromWorkList("A");
    EXPECT_EQ(list, (std::vector<std::string>{"B", "C"}));
}

TEST_F(WorkList, RemovingWhatIsNotThereChangesNothing) {
    record.RemoveFromWorkList("A");
    EXPECT_TRUE(list.empty());
    record.AddToWorkList("A");
    // Matching is exact: a different case or a trailing space names no entry, so "A" stays.
    record.RemoveFromWorkList("a");
    record.RemoveFromWorkList("A ");
    EXPECT_EQ(list, std::vector<std::string>{"A"});
}

TEST_F(WorkList, OneListForAllRecords) {
    UserQuestion other{Question("K1A02")};
    record.AddToWorkList("K1A01");
    other.AddToWorkList("K1A02");
    EXPECT_EQ(list, (std::vector<std::string>{"K1A01", "K1A02"}));
    // AddToWorkList only appends the name and leaves the record's flag as it was.
    EXPECT_FALSE(record.add_to_worklist); // the caller sets the mark itself
}

TEST_F(WorkList, EachTestStartsAfresh) {
    UserQuestion::total_num = 5;
    UserQuestion::total_correct = 2;
    UserQuestion::total_answered = 3;
    UserQuestion::window_position = wxPoint(40, 50);
    record.AddToWorkList("K1A01");
    UserQuestion::ResetTest();
    EXPECT_EQ(UserQuestion::total_num, 0);
    EXPECT_EQ(UserQuestion::total_correct, 0);
    EXPECT_EQ(UserQuestion::total_answered, 0);
    EXPECT_EQ(UserQuestion::window_position, wxDefaultPosition);
    EXPECT_TRUE(list.empty());
}

TEST_F(WorkList, UnansweredQuestionsJoinTheList) {
    std::vector<UserQuestion> test;
    for (const char* name : {"K1A01", "K1A02", "K1A03", "K1A04"})
        test.emplace_back(Question(name));
    test[0].answered = true; // right: stays off the list
    test[1].answered = true; // wrong: already on it
    test[1].add_to_worklist = true;
    record.AddToWorkList("K1A02");
    test[2].add_to_worklist = true; // marked by hand, never answered
    record.AddToWorkList("K1A03");
    // Only test[3] is neither answered nor marked, so it alone is added and marked; K1A03 is
    // marked already and is not added twice, and the answered, unmarked test[0] stays off.
    UserQuestion::AddUnansweredToWorkList(test);
    EXPECT_EQ(list, (std::vector<std::string>{"K1A02", "K1A03", "K1A04"}));
    EXPECT_TRUE(test[3].add_to_worklist);
    EXPECT_FALSE(test[0].add_to_worklist);
}
