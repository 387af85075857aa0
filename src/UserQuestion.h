#pragma once

#include "Question.h"

#include <wx/gdicmn.h>

#include <string>
#include <vector>

// One question of the running test with what the user did with it. The
// class also keeps the state of the test under way: its totals, where the
// next question window opens, and the needs-work list.
class UserQuestion {
public:
    explicit UserQuestion(const Question& a_question);
    UserQuestion(const int& a_number, const Question& a_question);

    // Forgets the totals, the window position and the needs-work list of
    // the test before, so that a run can conduct one test after another.
    static void ResetTest();

    // Puts every question of the test left unanswered on the needs-work
    // list (a sample exam counts them as wrong).
    static void AddUnansweredToWorkList(std::vector<UserQuestion>& test);

    // The needs-work list itself, not a copy.
    static std::vector<std::string>* GetWorkList();
    // Appends the name; a name added twice stands in the list twice.
    void AddToWorkList(const std::string& item);
    // Removes the entry nearest the end that equals the name, if any.
    void RemoveFromWorkList(const std::string& item);

    // The score over the answers judged so far: "0.0 %" before the first,
    // then the percentage with one decimal, such as "66.7 %".
    static std::string ScoreText();

    int number = 0; // position in the test, from 1
    bool answered = false;
    bool correct = false;
    int users_answer = -1; // index of the ticked choice, -1 for none
    bool add_to_worklist = false;
    Question question;

    static int total_num;
    static int total_correct;
    static int total_answered;
    static wxPoint window_position;

private:
    static std::vector<std::string> worklist;
};
