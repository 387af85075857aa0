#include "QuestionFrame.h"

#include "FigureWindow.h"
#include "Main.h"
#include "UserQuestion.h"
#include "utils.h"

#include <wx/colour.h>
#include <wx/display.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/textwrapper.h>

#include <sstream>

namespace {

const int kAnswers = 4;

// Breaks text into lines no wider than a given width, at spaces.
class LineBreaker : public wxTextWrapper {
public:
    wxString Break(wxWindow* window, const wxString& text, int width) {
        Wrap(window, text, width);
        return broken;
    }

protected:
    void OnOutputLine(const wxString& line) override { broken += line; }
    void OnNewLine() override { broken += L'\n'; }

private:
    wxString broken;
};

wxFont TextFont(wxFontWeight weight) {
    return wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, weight, false, wxEmptyString);
}

} // namespace

QuestionFrame::QuestionFrame(Main* a_calling_obj, UserQuestion& a_uq, bool a_first, bool a_last)
    : wxFrame(nullptr, wxID_ANY, L"Zorvane", UserQuestion::window_position, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE, wxASCII_STR(wxFrameNameStr)),
      calling_obj(a_calling_obj), uq(&a_uq), first_question(a_first), last_question(a_last) {
    SetFont(TextFont(wxFONTWEIGHT_NORMAL));
    auto* main_sizer = new wxBoxSizer(wxVERTICAL);
    const Question& question = uq->question;

    std::ostringstream title;
    title << "Question " << uq->number << " of " << UserQuestion::total_num << " (" << question.name
          << ")";
    title_st = new wxStaticText(this, wxID_ANY, wxEmptyString);
    title_st->SetLabelText(Str2WStr(title.str()));
    title_st->SetFont(TextFont(wxFONTWEIGHT_BOLD));
    main_sizer->Add(title_st, 0, wxALIGN_CENTER, 0);

    percent_st = new wxStaticText(this, wxID_ANY, Str2WStr(GetPercentString()));
    main_sizer->Add(percent_st, 0, wxALIGN_CENTER, 0);
    main_sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);

    // Both rows of buttons share the stock identifiers, so one connection
    // serves each pair.
    const wxString forward_label = last_question ? L"Get Results" : L"&Next";
    auto* top_row = new wxBoxSizer(wxHORIZONTAL);
    top_backward_bu = new wxButton(this, wxID_BACKWARD, L"&Previous");
    top_forward_bu = new wxButton(this, wxID_FORWARD, forward_label);
    Connect(wxID_BACKWARD, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(QuestionFrame::OnBackward));
    Connect(wxID_FORWARD, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(QuestionFrame::OnForward));
    top_row->Add(top_backward_bu, 0, wxALL, 5);
    top_row->Add(top_forward_bu, 0, wxALL, 5);
    main_sizer->Add(top_row, 0, 0, 0);
    main_sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);

    question_st = new wxStaticText(this, wxID_ANY, wxEmptyString);
    question_st->SetLabelText(FitToScreen(Str2WStr(ShortenText(question.value))));
    main_sizer->Add(question_st, 0, wxEXPAND | wxALL, 5);

    if (!question.figure.empty()) {
        diagram_bu = new wxButton(this, wxID_ANY, L"View Diagram");
        Connect(diagram_bu->GetId(), wxEVT_COMMAND_BUTTON_CLICKED,
                wxCommandEventHandler(QuestionFrame::OnDiagram));
        main_sizer->Add(diagram_bu, 0, wxALIGN_CENTER | wxALL, 5);
    }
    main_sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);

    wxPanel** panels[kAnswers] = {&answer_1_pl, &answer_2_pl, &answer_3_pl, &answer_4_pl};
    wxCheckBox** boxes[kAnswers] = {&answer_1_cb, &answer_2_cb, &answer_3_cb, &answer_4_cb};
    const wxObjectEventFunction handlers[kAnswers] = {
        wxCommandEventHandler(QuestionFrame::OnAnswer1),
        wxCommandEventHandler(QuestionFrame::OnAnswer2),
        wxCommandEventHandler(QuestionFrame::OnAnswer3),
        wxCommandEventHandler(QuestionFrame::OnAnswer4)};
    for (int n = 0; n < kAnswers; ++n) {
        const std::string choice =
            n < static_cast<int>(question.choice.size()) ? question.choice[n] : std::string();
        auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL | wxNO_BORDER);
        auto* box = new wxCheckBox(panel, wxID_ANY, wxEmptyString);
        // Choices are shown as they are: "&" is text, not a mnemonic marker.
        box->SetLabelText(FitToScreen(Str2WStr(ShortenText(choice))));
        Connect(box->GetId(), wxEVT_COMMAND_CHECKBOX_CLICKED, handlers[n]);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(box, 0, wxALL, 5);
        panel->SetSizer(row);
        row->SetSizeHints(panel);
        main_sizer->Add(panel, 0, n == 0 ? wxEXPAND | wxTOP : wxEXPAND, n == 0 ? 5 : 0);
        *panels[n] = panel;
        *boxes[n] = box;
    }
    main_sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);

    check_answer_bu = new wxButton(this, wxID_ANY, L"Check Answer");
    Connect(check_answer_bu->GetId(), wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(QuestionFrame::OnCheckAnswer));
    main_sizer->Add(check_answer_bu, 0, wxALIGN_CENTER | wxALL, 5);

    worklist_cb = new wxCheckBox(this, wxID_ANY, L"Add to Needs-Work List");
    Connect(worklist_cb->GetId(), wxEVT_COMMAND_CHECKBOX_CLICKED,
            wxCommandEventHandler(QuestionFrame::OnWorkList));
    main_sizer->Add(worklist_cb, 0, wxALL, 5);
    main_sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);

    auto* bottom_row = new wxBoxSizer(wxHORIZONTAL);
    bot_backward_bu = new wxButton(this, wxID_BACKWARD, L"&Previous");
    bot_forward_bu = new wxButton(this, wxID_FORWARD, forward_label);
    bottom_row->Add(bot_backward_bu, 0, wxALIGN_CENTER | wxALL, 5);
    bottom_row->Add(bot_forward_bu, 0, wxALIGN_CENTER | wxALL, 5);
    main_sizer->Add(bottom_row, 0, wxALIGN_CENTER, 0);

    InitializeSettings();

    SetSizer(main_sizer);
    main_sizer->SetSizeHints(this);
}

QuestionFrame::~QuestionFrame() = default;

void QuestionFrame::InitializeSettings() {
    bool ticked[kAnswers] = {false, false, false, false};

    SetBackgroundColour(check_answer_bu->GetBackgroundColour());
    for (int n = 0; n < kAnswers; ++n)
        AnswerPanel(n)->SetBackgroundColour(GetBackgroundColour());

    const bool has_choice = uq->users_answer >= 0 && uq->users_answer < kAnswers;
    if (uq->answered) {
        SetCorrectAnswer();
        if (has_choice)
            ticked[uq->users_answer] = true;
    } else if (has_choice) {
        // A choice left with Previous is shown again, so that what Next
        // judges is what the user sees.
        ticked[uq->users_answer] = true;
    }
    worklist_cb->SetValue(uq->add_to_worklist);
    for (int n = 0; n < kAnswers; ++n)
        AnswerBox(n)->SetValue(ticked[n]);
    check_answer_bu->Enable(!uq->answered && has_choice);
    if (first_question) {
        top_backward_bu->Enable(false);
        bot_backward_bu->Enable(false);
    }
}

void QuestionFrame::OnAnswer1(wxCommandEvent&) {
    ChooseAnswer(0);
}

void QuestionFrame::OnAnswer2(wxCommandEvent&) {
    ChooseAnswer(1);
}

void QuestionFrame::OnAnswer3(wxCommandEvent&) {
    ChooseAnswer(2);
}

void QuestionFrame::OnAnswer4(wxCommandEvent&) {
    ChooseAnswer(3);
}

void QuestionFrame::ChooseAnswer(int n) {
    wxCheckBox* clicked = AnswerBox(n);
    if (uq->answered) {
        // A judged answer stays as it was: undo the toolkit's toggle.
        clicked->SetValue(!clicked->GetValue());
        return;
    }
    uq->users_answer = n;
    for (int k = 0; k < kAnswers; ++k)
        AnswerBox(k)->SetValue(k == n);
    check_answer_bu->Enable(true);
}

void QuestionFrame::OnCheckAnswer(wxCommandEvent&) {
    CheckAnswer();
    SetCorrectAnswer();
    Refresh(true);
    Update();
}

void QuestionFrame::CheckAnswer() {
    if (uq->users_answer == -1 || uq->answered)
        return;
    uq->answered = true;
    const int correct_box = FindCorrectBox();
    if (correct_box >= 0 && AnswerBox(correct_box)->GetValue())
        uq->correct = true;
    if (uq->correct) {
        ++UserQuestion::total_correct;
    } else {
        // Added only once, so that unticking the box later really removes it.
        const bool already_marked = uq->add_to_worklist;
        uq->add_to_worklist = true;
        worklist_cb->SetValue(true);
        if (!already_marked)
            uq->AddToWorkList(uq->question.name);
    }
    ++UserQuestion::total_answered;
    percent_st->SetLabel(Str2WStr(GetPercentString()));
    Layout(); // keeps the longer score line centred
    check_answer_bu->Enable(false);
}

void QuestionFrame::SetCorrectAnswer() {
    if (uq->users_answer == -1)
        return;
    const wxColour colour = wxTheColourDatabase->Find(L"AQUAMARINE");
    const int correct_box = FindCorrectBox();
    if (correct_box >= 0)
        AnswerPanel(correct_box)->SetBackgroundColour(colour);
}

const std::string& QuestionFrame::GetPercentString() {
    percent_string = UserQuestion::ScoreText();
    return percent_string;
}

void QuestionFrame::OnWorkList(wxCommandEvent&) {
    uq->add_to_worklist = worklist_cb->GetValue();
    if (uq->add_to_worklist)
        uq->AddToWorkList(uq->question.name);
    else
        uq->RemoveFromWorkList(uq->question.name);
}

void QuestionFrame::OnBackward(wxCommandEvent&) {
    UserQuestion::window_position = GetPosition();
    calling_obj->ViewQuestion(false);
}

void QuestionFrame::OnForward(wxCommandEvent&) {
    CheckAnswer();
    UserQuestion::window_position = GetPosition();
    calling_obj->ViewQuestion(true);
    // This window is being destroyed now: nothing of it may be touched here.
}

void QuestionFrame::OnDiagram(wxCommandEvent&) {
    const std::string& separator = calling_obj->GetSeparator();
    const std::string filename = calling_obj->GetDataPath() + "images" + separator +
                                 calling_obj->GetExam().year + "-" + uq->question.figure + ".png";
    auto* fw = new FigureWindow(Str2WStr(uq->question.figure), filename);
    fw->Show(true);
}

wxCheckBox* QuestionFrame::AnswerBox(int n) const {
    wxCheckBox* const boxes[kAnswers] = {answer_1_cb, answer_2_cb, answer_3_cb, answer_4_cb};
    return boxes[n];
}

wxPanel* QuestionFrame::AnswerPanel(int n) const {
    wxPanel* const panels[kAnswers] = {answer_1_pl, answer_2_pl, answer_3_pl, answer_4_pl};
    return panels[n];
}

int QuestionFrame::FindCorrectBox() {
    // The box shows the choice as laid out for the screen; so must the answer.
    const wxString answer = FitToScreen(Str2WStr(ShortenText(uq->question.answer)));
    for (int n = 0; n < kAnswers; ++n) {
        if (AnswerBox(n)->GetLabelText() == answer)
            return n;
    }
    return -1;
}

wxString QuestionFrame::FitToScreen(const wxString& text) {
    // Leave room for the window's borders and a check box's mark.
    const int width = wxDisplay(this).GetClientArea().GetWidth() * 9 / 10 - 60;
    // Most texts fit as they are; measuring their lines whole is much cheaper
    // than breaking them word by word.
    bool fits = true;
    for (const wxString& line : wxSplit(text, L'\n', L'\0'))
        fits = fits && GetTextExtent(line).GetWidth() <= width;
    return fits ? text : LineBreaker().Break(this, text, width);
}
