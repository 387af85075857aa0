/*
 * Instances hold one question's answer state, while statics hold the running test's state, shared
 * by every instance: the totals, the next window position and the needs-work list of question
 * names. ResetTest clears that state before another test.
 */
#include "UserQuestion.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

int UserQuestion::total_num = 0;
int UserQuestion::total_correct = 0;
int UserQuestion::total_answered = 0;
// wxDefaultPosition, spelled out so it does not depend on another static.
wxPoint UserQuestion::window_position(wxDefaultCoord, wxDefaultCoord);
std::vector<std::string> UserQuestion::worklist;

UserQuestion::UserQuestion(const Question& a_question) : question(a_question) {}

UserQuestion::UserQuestion(const int& a_number, const Question& a_question)
    : number(a_number), question(a_question) {}

void UserQuestion::ResetTest() {
    total_num = 0;
    total_correct = 0;
    total_answered = 0;
    window_position = wxPoint(wxDefaultCoord, wxDefaultCoord);
    worklist.clear();
}

void UserQuestion::AddUnansweredToWorkList(std::vector<UserQuestion>& test) {
    for (UserQuestion& uq : test) {
        // The add_to_worklist flag keeps a question from being appended twice when this runs again
        // over the same test.
        if (uq.answered || uq.add_to_worklist)
            continue;
        uq.add_to_worklist = true;
        uq.AddToWorkList(uq.question.name);
    }
}

std::vector<std::string>* UserQuestion::GetWorkList() {
    return &worklist;
}

void UserQuestion::AddToWorkList(const std::string& item) {
    worklist.push_back(item);
}

void UserQuestion::RemoveFromWorkList(const std::string& item) {
    const auto last = std::find(worklist.rbegin(), worklist.rend(), item);
    if (last != worklist.rend())
        worklist.erase(std::next(last).base());
}

std::string UserQuestion::ScoreText() {
    if (total_answered == 0)
        return "0.0 %";
    // The cast keeps the division from truncating: 1 correct of 3 answered gives 33.3, not 0.
    const double percent = static_cast<double>(total_correct) / total_answered * 100;
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << percent << " %";
    return text.str();
}
