#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <string>

class Main;
class UserQuestion;

// The window of one question of the test: its place in the test, the running
// score, the question and its four choices, and the buttons to check the
// answer and to move on. Every change is written into the question's record.
class QuestionFrame : public wxFrame {
public:
    QuestionFrame(Main* a_calling_obj, UserQuestion& a_uq, bool a_first, bool a_last);
    ~QuestionFrame() override;

    // Takes at least the size `kept` (the earlier question windows' size, so
    // that the buttons stay where they were), centred when asked, and always
    // wholly inside the screen's work area.
    void Place(const wxSize& kept, bool centre);
    // The record that Next judged on leaving this window, or null.
    const UserQuestion* JudgedOnLeaving() const { return judged_by_leaving ? uq : nullptr; }
    // Says in the verdict line how the question left with Next was judged.
    void ReportEarlier(const UserQuestion& earlier);
    // The keyboard starts on the first choice, or on Next once judged.
    bool Show(bool show = true) override;

    // The rectangle moved (and if need be shrunk) into the area.
    static wxRect KeepInside(const wxRect& rect, const wxRect& area);
    // The program's text size: 12 points, or the desktop's if larger.
    static wxFont TextFont(wxFontWeight weight);

private:
    void OnBackward(wxCommandEvent& event);
    void OnForward(wxCommandEvent& event);
    void OnAnswer1(wxCommandEvent& event);
    void OnAnswer2(wxCommandEvent& event);
    void OnAnswer3(wxCommandEvent& event);
    void OnAnswer4(wxCommandEvent& event);
    void OnCheckAnswer(wxCommandEvent& event);
    void OnWorkList(wxCommandEvent& event);
    void OnDiagram(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    void InitializeSettings();
    void SetCorrectAnswer();
    void CheckAnswer();
    const std::string& GetPercentString();

    // Makes box n (0 to 3) the single choice, or undoes the click once judged.
    void ChooseAnswer(int n);
    // Makes box n the single choice of an unjudged question.
    void Choose(int n);
    void GoForward();
    void GoBackward();
    // Marks the right choice and the wrong one ticked, and says the verdict.
    void ShowJudgement(bool announce);
    wxCheckBox* AnswerBox(int n) const;
    wxPanel* AnswerPanel(int n) const;
    // The box whose text is the correct answer, or -1 when none is.
    int FindCorrectBox();
    // Breaks the question and the choices into lines of at most `width`
    // pixels; a choice's box itself takes `box_width` of them.
    void WrapTexts(int width, int box_width);
    wxString Wrap(const wxString& text, int width);

    Main* calling_obj;
    UserQuestion* uq;
    std::string percent_string;
    bool first_question;
    bool last_question;
    bool judged_by_leaving = false;
    wxString question_text;
    wxString choice_text[4];
    wxStaticText* title_st = nullptr;
    wxStaticText* percent_st = nullptr;
    wxButton* top_backward_bu = nullptr;
    wxButton* top_forward_bu = nullptr;
    wxStaticText* question_st = nullptr;
    wxButton* diagram_bu = nullptr;
    wxPanel* answer_1_pl = nullptr;
    wxCheckBox* answer_1_cb = nullptr;
    wxPanel* answer_2_pl = nullptr;
    wxCheckBox* answer_2_cb = nullptr;
    wxPanel* answer_3_pl = nullptr;
    wxCheckBox* answer_3_cb = nullptr;
    wxPanel* answer_4_pl = nullptr;
    wxCheckBox* answer_4_cb = nullptr;
    // The mark beside each choice once judged: right, or the wrong one ticked.
    wxStaticText* mark_st[4] = {nullptr, nullptr, nullptr, nullptr};
    wxStaticText* verdict_st = nullptr;
    wxButton* check_answer_bu = nullptr;
    wxCheckBox* worklist_cb = nullptr;
    wxButton* bot_backward_bu = nullptr;
    wxButton* bot_forward_bu = nullptr;
};
