#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

class Main;
class Question;
class UserQuestion;

// The window of one question of the test: its place in the test, the running
// score, the question and its four choices, and the buttons to check the
// answer and to move on. Every change is written into the question's record.
class QuestionFrame : public wxFrame {
public:
    QuestionFrame(Main* a_calling_obj, UserQuestion& a_uq, bool a_first, bool a_last);
    ~QuestionFrame() override;

    // The size of every question window of the test: as large as its largest
    // question needs, measured with the fonts and the screen of the windows.
    static wxSize TestSize(Main* app, std::vector<UserQuestion>& test);
    // Takes the size `kept` (the test's size, or larger where the user made
    // the window larger), centred when asked, and always wholly inside the
    // screen's work area.
    void Place(const wxSize& kept, bool centre);
    // What a figure beside this window should leave in view, on the screen:
    // the choices and the buttons; and where it can, the question, the
    // score and the title, in that order.
    std::vector<wxRect> ChoicesAndButtons() const;
    std::vector<wxRect> QuestionTexts() const;
    // The question's figure: its name ("T1"), empty without one, and its file.
    wxString FigureName() const;
    std::string FigureFile() const;
    // Does what a key does in this window (a choice, Enter, the page keys);
    // false for a key that means nothing to the test.
    bool HandleTestKey(const wxKeyEvent& event);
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
    // The right answer's row: its background, and the outline around it,
    // which stands out against the window's background in any theme.
    static wxColour HighlightColour();
    static wxColour OutlineColour();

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

    // Where a control of this window is on the screen, from the window's own
    // place: right also before the toolkit has placed a new window's controls.
    wxRect OnScreen(wxWindow* part, const wxSize& size) const;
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
    // Breaks the texts into lines at the reading width, or at the screen's
    // whole width where that would make the window taller than the screen;
    // returns the window size they then need.
    wxSize FitTexts();
    // The size the window needs for another question of the test.
    wxSize SizeFor(const Question& question);
    // Breaks the question and the choices into lines of at most `width` pixels.
    void WrapTexts(int width);
    wxString Wrap(const wxString& text, int width);
    // Which text labels which control, for screen readers.
    void SetLabels();

    Main* calling_obj;
    UserQuestion* uq;
    std::string percent_string;
    bool first_question;
    bool last_question;
    bool judged_by_leaving = false;
    int outlined_box = -1; // the right answer's row, once judged
    // Set once this window has handed the test to the next one: keys and
    // clicks that were on their way to it go nowhere.
    bool handed_on = false;
    // Line widths in pixels: the comfortable one, the screen's whole width,
    // and what a choice's box takes beside its text; and the screen's height.
    int reading_width = 0;
    int widest_width = 0;
    int box_width = 0;
    int screen_height = 0;
    wxString question_text;
    wxString choice_text[4];
    wxStaticText* title_st = nullptr;
    wxStaticText* percent_st = nullptr;
    wxButton* top_backward_bu = nullptr;
    wxButton* top_forward_bu = nullptr;
    wxStaticText* question_st = nullptr;
    wxButton* diagram_bu = nullptr;
    // The four choices as one group, named after the question for screen readers.
    wxPanel* answers_pl = nullptr;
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
