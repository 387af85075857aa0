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

    void InitializeSettings();
    void SetCorrectAnswer();
    void CheckAnswer();
    const std::string& GetPercentString();

    // Makes box n (0 to 3) the single choice, or undoes the click once judged.
    void ChooseAnswer(int n);
    wxCheckBox* AnswerBox(int n) const;
    wxPanel* AnswerPanel(int n) const;
    // The box whose text is the correct answer, or -1 when none is.
    int FindCorrectBox();
    // Long texts are broken into lines so that the window fits on the screen.
    wxString FitToScreen(const wxString& text);

    Main* calling_obj;
    UserQuestion* uq;
    std::string percent_string;
    bool first_question;
    bool last_question;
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
    wxButton* check_answer_bu = nullptr;
    wxCheckBox* worklist_cb = nullptr;
    wxButton* bot_backward_bu = nullptr;
    wxButton* bot_forward_bu = nullptr;
};
