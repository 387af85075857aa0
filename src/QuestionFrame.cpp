#include "QuestionFrame.h"

#include "Accessibility.h"
#include "FigureWindow.h"
#include "Main.h"
#include "UserQuestion.h"
#include "WindowStyle.h"
#include "utils.h"

#include <wx/colour.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/gdicmn.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/textwrapper.h>

#include <algorithm>
#include <sstream>

namespace {

const int kAnswers = 4;
// Characters of the window's text in a line: long enough for most choices,
// short enough to read comfortably.
const int kReadingLength = 70;
// The window's margin (beyond the 5 pixels every item keeps), making the
// 12 pixels from the window's edge to its content.
const int kMargin = 7;
// Around each control.
constexpr int kBorder = 5;

const wxString kRightMark = L"\u2714";
const wxString kWrongMark = L"\u2718";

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

} // namespace

wxFont QuestionFrame::TextFont(wxFontWeight weight) {
    return WindowStyle::TextFont(weight);
}

wxColour QuestionFrame::HighlightColour() {
    return wxTheColourDatabase->Find(L"AQUAMARINE");
}

wxColour QuestionFrame::OutlineColour() {
    return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
}

wxRect QuestionFrame::KeepInside(const wxRect& rect, const wxRect& area) {
    wxRect kept(rect.GetPosition(), rect.GetSize());
    kept.width = std::min(kept.width, area.width);
    kept.height = std::min(kept.height, area.height);
    kept.x = std::max(area.x, std::min(kept.x, area.GetRight() + 1 - kept.width));
    kept.y = std::max(area.y, std::min(kept.y, area.GetBottom() + 1 - kept.height));
    return kept;
}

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
    // The window's title names the pool too: pools' subelements look alike.
    SetTitle(Str2WStr(calling_obj->GetExam().name + " \xE2\x80\x94 " + title.str()));
    title_st = new wxStaticText(this, wxID_ANY, wxEmptyString);
    title_st->SetLabelText(Str2WStr(title.str()));
    title_st->SetFont(TextFont(wxFONTWEIGHT_BOLD));
    main_sizer->Add(title_st, 0, wxALIGN_CENTER, 0);

    // The font is set on the text itself, before its label: until the window
    // is shown, the toolkit measures a text in the default font otherwise,
    // and the window would be measured too short.
    percent_st = new wxStaticText(this, wxID_ANY, wxEmptyString);
    percent_st->SetFont(TextFont(wxFONTWEIGHT_NORMAL));
    percent_st->SetLabel(Str2WStr(GetPercentString()));
    main_sizer->Add(percent_st, 0, wxALIGN_CENTER, 0);
    main_sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, FromDIP(kBorder));

    // Both rows of buttons share the stock identifiers, so one connection
    // serves each pair. Only the bottom row carries the mnemonics: a key
    // shared by two buttons would only move the focus between them.
    const wxString forward_label = last_question ? L"Get Results" : L"Next";
    auto* top_row = new wxBoxSizer(wxHORIZONTAL);
    top_backward_bu = new wxButton(this, wxID_BACKWARD, L"Previous");
    top_forward_bu = new wxButton(this, wxID_FORWARD, forward_label);
    Connect(wxID_BACKWARD, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(QuestionFrame::OnBackward));
    Connect(wxID_FORWARD, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(QuestionFrame::OnForward));
    top_row->Add(top_backward_bu, 0, wxALL, FromDIP(kBorder));
    top_row->Add(top_forward_bu, 0, wxALL, FromDIP(kBorder));
    main_sizer->Add(top_row, 0, 0, 0);
    main_sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, FromDIP(kBorder));

    question_text = Str2WStr(ShortenText(question.value));
    question_st = new wxStaticText(this, wxID_ANY, wxEmptyString);
    main_sizer->Add(question_st, 0, wxEXPAND | wxALL, FromDIP(kBorder));

    if (!question.figure.empty()) {
        diagram_bu = new wxButton(this, wxID_ANY, L"View &Diagram");
        Connect(diagram_bu->GetId(), wxEVT_COMMAND_BUTTON_CLICKED,
                wxCommandEventHandler(QuestionFrame::OnDiagram));
        main_sizer->Add(diagram_bu, 0, wxALIGN_CENTER | wxALL, FromDIP(kBorder));
    }
    main_sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, FromDIP(kBorder));

    // The choices are one group, named after the question: a screen reader
    // says the question's place and text before the first choice.
    answers_pl = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxNO_BORDER);
    // The text is said once, as the group's name, in one line as it is read.
    std::ostringstream group;
    group << "Question " << uq->number << " of " << UserQuestion::total_num << ": "
          << ShortenText(question.value);
    wxString group_name = Str2WStr(group.str());
    group_name.Replace(L"\n", L" ");
    Accessibility::MakeGroup(answers_pl, group_name);
    auto* answers_sizer = new wxBoxSizer(wxVERTICAL);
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
        choice_text[n] = Str2WStr(ShortenText(choice));
        auto* panel = new wxPanel(answers_pl, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL | wxNO_BORDER);
        // The mark's column keeps its width, so that judging moves nothing.
        auto* mark = new wxStaticText(panel, wxID_ANY, wxEmptyString);
        mark->SetMinSize(wxSize(
            std::max(GetTextExtent(kRightMark).GetWidth(), GetTextExtent(kWrongMark).GetWidth()),
            -1));
        auto* box = new wxCheckBox(panel, wxID_ANY, wxEmptyString);
        Connect(box->GetId(), wxEVT_COMMAND_CHECKBOX_CLICKED, handlers[n]);
        panel->Bind(wxEVT_PAINT, [this, panel, n](wxPaintEvent&) {
            wxPaintDC dc(panel);
            if (n != outlined_box)
                return;
            // The right answer's row is outlined: its highlight alone is too
            // close to a light theme's background to be told apart.
            dc.SetPen(wxPen(OutlineColour(), FromDIP(2)));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(wxRect(panel->GetClientSize()).Deflate(FromDIP(1)));
        });
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(mark, 0, wxALL, FromDIP(kBorder));
        row->Add(box, 0, wxALL, FromDIP(kBorder));
        panel->SetSizer(row);
        answers_sizer->Add(panel, 0, wxEXPAND, 0);
        *panels[n] = panel;
        *boxes[n] = box;
        mark_st[n] = mark;
    }
    answers_pl->SetSizer(answers_sizer);
    main_sizer->Add(answers_pl, 0, wxEXPAND | wxTOP, FromDIP(kBorder));

    // The verdict in words; a screen reader speaks it when it changes. It
    // becomes a notification only then: an empty one would be said as the
    // window opens.
    verdict_st = new wxStaticText(this, wxID_ANY, wxEmptyString);
    verdict_st->SetFont(TextFont(wxFONTWEIGHT_BOLD));
    verdict_st->SetMinSize(wxSize(-1, verdict_st->GetCharHeight()));
    main_sizer->Add(verdict_st, 0, wxEXPAND | wxALL, FromDIP(kBorder));
    // A taller window than this question needs keeps its room here, so that
    // the buttons below stay where the earlier windows had them.
    main_sizer->AddStretchSpacer(1);
    main_sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, FromDIP(kBorder));

    check_answer_bu = new wxButton(this, wxID_ANY, L"&Check Answer");
    Connect(check_answer_bu->GetId(), wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(QuestionFrame::OnCheckAnswer));
    main_sizer->Add(check_answer_bu, 0, wxALIGN_CENTER | wxALL, FromDIP(kBorder));

    worklist_cb = new wxCheckBox(this, wxID_ANY, L"Add to Needs-&Work List");
    Connect(worklist_cb->GetId(), wxEVT_COMMAND_CHECKBOX_CLICKED,
            wxCommandEventHandler(QuestionFrame::OnWorkList));
    main_sizer->Add(worklist_cb, 0, wxALL, FromDIP(kBorder));
    main_sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, FromDIP(kBorder));

    auto* bottom_row = new wxBoxSizer(wxHORIZONTAL);
    bot_backward_bu = new wxButton(this, wxID_BACKWARD, L"&Previous");
    bot_forward_bu = new wxButton(this, wxID_FORWARD, last_question ? L"&Get Results" : L"&Next");
    bottom_row->Add(bot_backward_bu, 0, wxALIGN_CENTER | wxALL, FromDIP(kBorder));
    bottom_row->Add(bot_forward_bu, 0, wxALIGN_CENTER | wxALL, FromDIP(kBorder));
    main_sizer->Add(bottom_row, 0, wxALIGN_CENTER, 0);

    Connect(wxEVT_CHAR_HOOK, wxKeyEventHandler(QuestionFrame::OnCharHook));
    Connect(wxEVT_CLOSE_WINDOW, wxCloseEventHandler(QuestionFrame::OnCloseWindow));

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(main_sizer, 1, wxEXPAND | wxALL, FromDIP(kMargin));
    SetSizer(outer);
    SetLabels();

    // Texts are broken at a comfortable reading width, the same in every
    // window; only where that would make the window taller than the screen
    // do they take the screen's whole width.
    const wxRect area = wxDisplay(this).GetClientArea();
    widest_width =
        area.GetWidth() - 2 * (FromDIP(kMargin) + FromDIP(kBorder)) - 2 * FromDIP(kMargin);
    screen_height = area.GetHeight();
    reading_width =
        std::min(GetTextExtent(L"abcdefghijklmnopqrstuvwxyz").GetWidth() * kReadingLength / 26,
                 widest_width);
    // What a check box adds to its label's width: the box and the space after it.
    answer_1_cb->SetLabel(L"x");
    answer_1_cb->InvalidateBestSize();
    box_width = answer_1_cb->GetBestSize().GetWidth() - answer_1_cb->GetTextExtent(L"x").GetWidth();
    InitializeSettings();
    FitTexts();
    outer->SetSizeHints(this);
}

QuestionFrame::~QuestionFrame() = default;

wxSize QuestionFrame::TestSize(Main* app, std::vector<UserQuestion>& test) {
    if (test.empty())
        return wxSize();
    // One hidden window takes each question's texts in turn: a window for
    // each would take seconds for a whole pool. It is built for a question
    // with a figure where there is one, so that it has the figure's button.
    const auto with_figure = std::find_if(test.begin(), test.end(), [](const UserQuestion& record) {
        return !record.question.figure.empty();
    });
    auto* measure =
        new QuestionFrame(app, with_figure != test.end() ? *with_figure : test.front(), true, true);
    wxSize size;
    for (const UserQuestion& record : test)
        size.IncTo(measure->SizeFor(record.question));
    measure->Destroy();
    return size;
}

wxSize QuestionFrame::SizeFor(const Question& question) {
    question_text = Str2WStr(ShortenText(question.value));
    for (int n = 0; n < kAnswers; ++n)
        choice_text[n] = Str2WStr(
            ShortenText(n < static_cast<int>(question.choice.size()) ? question.choice[n] : ""));
    if (diagram_bu)
        diagram_bu->Show(!question.figure.empty());
    return FitTexts();
}

wxSize QuestionFrame::FitTexts() {
    WrapTexts(reading_width);
    wxSize size = ClientToWindowSize(GetSizer()->GetMinSize());
    if (size.GetHeight() > screen_height && reading_width < widest_width) {
        WrapTexts(widest_width);
        size = ClientToWindowSize(GetSizer()->GetMinSize());
    }
    return size;
}

void QuestionFrame::WrapTexts(int width) {
    question_st->SetLabelText(Wrap(question_text, width));
    question_st->SetMinSize(wxSize(width, -1));
    // A choice's line leaves room for the mark and the box itself.
    const int choice_width = width - mark_st[0]->GetMinSize().GetWidth() - box_width - 10;
    for (int n = 0; n < kAnswers; ++n) {
        // Choices are shown as they are: "&" is text, not a mnemonic marker.
        AnswerBox(n)->SetLabelText(Wrap(choice_text[n], choice_width));
        // Said as one line, whatever the lines it is shown in.
        wxString said = choice_text[n];
        said.Replace(L"\n", L" ");
        Accessibility::SetName(AnswerBox(n), said);
        AnswerBox(n)->InvalidateBestSize();
        AnswerPanel(n)->GetSizer()->SetSizeHints(AnswerPanel(n));
    }
    answers_pl->GetSizer()->SetSizeHints(answers_pl);
}

void QuestionFrame::SetLabels() {
    // The choices' group is named after the question, which a screen reader
    // would say twice as its label too; the question, the score, the verdict
    // and the marks beside the choices label nothing.
    Accessibility::SetLabelFor(question_st, nullptr);
    Accessibility::SetLabelFor(percent_st, nullptr);
    Accessibility::SetLabelFor(verdict_st, nullptr);
    for (wxStaticText* mark : mark_st)
        Accessibility::SetLabelFor(mark, nullptr);
}

wxString QuestionFrame::Wrap(const wxString& text, int width) {
    // Most texts fit as they are; measuring their lines whole is much cheaper
    // than breaking them word by word.
    bool fits = true;
    for (const wxString& line : wxSplit(text, L'\n', L'\0'))
        fits = fits && GetTextExtent(line).GetWidth() <= width;
    return fits ? text : LineBreaker().Break(this, text, width);
}

void QuestionFrame::Place(const wxSize& kept, bool centre) {
    const wxRect area = wxDisplay(this).GetClientArea();
    wxSize size = GetSize();
    size.IncTo(kept);
    size.DecTo(area.GetSize());
    // Content that cannot fit is cut rather than put off the screen.
    SetMinSize(wxSize(std::min(GetMinSize().GetWidth(), area.GetWidth()),
                      std::min(GetMinSize().GetHeight(), area.GetHeight())));
    wxRect rect(GetPosition(), size);
    if (centre || GetPosition() == wxDefaultPosition)
        rect = rect.CentreIn(area);
    SetSize(KeepInside(rect, area));
}

bool QuestionFrame::Show(bool show) {
    const bool changed = wxFrame::Show(show);
    // Without this a new window may not take the keyboard at all; and Enter
    // must never start on Previous.
    if (show) {
        wxWindow* start = answer_1_cb;
        if (uq->answered)
            start = bot_forward_bu;
        start->SetFocus();
    }
    return changed;
}

void QuestionFrame::InitializeSettings() {
    bool ticked[kAnswers] = {false, false, false, false};

    SetBackgroundColour(check_answer_bu->GetBackgroundColour());
    answers_pl->SetBackgroundColour(GetBackgroundColour());
    for (int n = 0; n < kAnswers; ++n)
        AnswerPanel(n)->SetBackgroundColour(GetBackgroundColour());

    const bool has_choice = uq->users_answer >= 0 && uq->users_answer < kAnswers;
    if (uq->answered) {
        ShowJudgement(false);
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
    Choose(n);
}

void QuestionFrame::Choose(int n) {
    if (uq->answered)
        return;
    uq->users_answer = n;
    for (int k = 0; k < kAnswers; ++k)
        AnswerBox(k)->SetValue(k == n);
    check_answer_bu->Enable(true);
}

void QuestionFrame::OnCheckAnswer(wxCommandEvent&) {
    CheckAnswer();
    ShowJudgement(true);
    Refresh(true);
    Update();
    // Check Answer is disabled now; Enter or Space goes on from here.
    bot_forward_bu->SetFocus();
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
    calling_obj->RecordAnswer(*uq);
}

void QuestionFrame::SetCorrectAnswer() {
    if (uq->users_answer == -1)
        return;
    const wxColour colour = HighlightColour();
    const int correct_box = FindCorrectBox();
    if (correct_box >= 0) {
        outlined_box = correct_box;
        AnswerPanel(correct_box)->SetBackgroundColour(colour);
        AnswerPanel(correct_box)->Refresh();
        // The theme's text colour may be light (dark themes): on this light
        // highlight only dark text stays readable.
        AnswerBox(correct_box)->SetForegroundColour(*wxBLACK);
        mark_st[correct_box]->SetForegroundColour(*wxBLACK);
    }
}

void QuestionFrame::ShowJudgement(bool announce) {
    if (!uq->answered)
        return;
    SetCorrectAnswer();
    const int correct_box = FindCorrectBox();
    const int ticked = uq->users_answer;
    for (int n = 0; n < kAnswers; ++n) {
        wxString mark, description;
        if (n == correct_box) {
            mark = kRightMark;
            description = n == ticked ? L"Your answer, correct" : L"The right answer";
        } else if (n == ticked) {
            mark = kWrongMark;
            description = L"Your answer, wrong";
        }
        mark_st[n]->SetLabelText(mark);
        Accessibility::SetName(mark_st[n], description);
        Accessibility::SetDescription(AnswerBox(n), description);
    }
    wxString verdict = L"Correct";
    if (!uq->correct)
        verdict = correct_box >= 0 ? L"Wrong: the right answer is highlighted" : L"Wrong";
    if (announce) {
        Accessibility::MakeNotification(verdict_st);
        Accessibility::Announce(verdict_st, verdict);
    } else
        verdict_st->SetLabelText(verdict);
    Layout();
}

void QuestionFrame::ReportEarlier(const UserQuestion& earlier) {
    if (uq->answered)
        return; // this window's own verdict is what counts
    std::ostringstream report;
    report << "Question " << earlier.number
           << (earlier.correct ? " was correct" : " was wrong: it is on the needs-work list");
    Accessibility::MakeNotification(verdict_st);
    Accessibility::Announce(verdict_st, Str2WStr(report.str()));
    Layout();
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
    GoBackward();
}

void QuestionFrame::OnForward(wxCommandEvent&) {
    GoForward();
}

void QuestionFrame::GoBackward() {
    if (first_question || handed_on)
        return;
    handed_on = true;
    UserQuestion::window_position = GetPosition();
    calling_obj->ViewQuestion(false);
}

void QuestionFrame::GoForward() {
    if (handed_on)
        return;
    handed_on = true;
    const bool was_answered = uq->answered;
    CheckAnswer();
    judged_by_leaving = !was_answered && uq->answered;
    UserQuestion::window_position = GetPosition();
    calling_obj->ViewQuestion(true);
    // This window is being destroyed now: nothing of it may be touched here.
}

void QuestionFrame::OnCharHook(wxKeyEvent& event) {
    if (handed_on)
        return; // a held key's repeats, still on their way to this window
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE &&
        FigureWindow::Current()) {
        FigureWindow::CloseAll();
        return;
    }
    if (!HandleTestKey(event))
        event.Skip();
}

bool QuestionFrame::HandleTestKey(const wxKeyEvent& event) {
    if (handed_on)
        return true;
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    if (modifiers == wxMOD_NONE) {
        // A–D and 1–4 tick the choice shown in that place.
        int choice = -1;
        if (key >= 'A' && key <= 'D')
            choice = key - 'A';
        else if (key >= 'a' && key <= 'd')
            choice = key - 'a';
        else if (key >= '1' && key <= '4')
            choice = key - '1';
        else if (key >= WXK_NUMPAD1 && key <= WXK_NUMPAD4)
            choice = key - WXK_NUMPAD1;
        if (choice >= 0) {
            Choose(choice);
            AnswerBox(choice)->SetFocus();
            return true;
        }
        switch (key) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            // A focused button is pressed by Enter as usual.
            if (dynamic_cast<wxButton*>(FindFocus()))
                break;
            if (check_answer_bu->IsEnabled()) {
                wxCommandEvent check(wxEVT_BUTTON, check_answer_bu->GetId());
                check.SetEventObject(check_answer_bu);
                OnCheckAnswer(check);
            } else if (uq->answered) {
                GoForward();
            }
            return true;
        case WXK_PAGEDOWN:
        case WXK_NUMPAD_PAGEDOWN:
            GoForward();
            return true;
        case WXK_PAGEUP:
        case WXK_NUMPAD_PAGEUP:
            GoBackward();
            return true;
        default:
            break;
        }
    } else if (modifiers == wxMOD_ALT) {
        if (key == WXK_RIGHT || key == WXK_NUMPAD_RIGHT) {
            GoForward();
            return true;
        }
        if (key == WXK_LEFT || key == WXK_NUMPAD_LEFT) {
            GoBackward();
            return true;
        }
    }
    return false;
}

void QuestionFrame::OnCloseWindow(wxCloseEvent& event) {
    // Closing the window ends the test for good: asked first.
    if (event.CanVeto() && !calling_obj->ConfirmStopTest(this)) {
        event.Veto();
        return;
    }
    if (event.CanVeto() && !handed_on) {
        // Stopped on purpose: the results of the answers so far follow.
        handed_on = true;
        calling_obj->StopTest();
        return;
    }
    FigureWindow::CloseAll();
    Destroy();
}

wxString QuestionFrame::FigureName() const {
    return Str2WStr(uq->question.figure);
}

std::string QuestionFrame::FigureFile() const {
    if (uq->question.figure.empty())
        return std::string();
    return calling_obj->GetDataPath() + "images" + calling_obj->GetSeparator() +
           calling_obj->GetExam().year + "-" + uq->question.figure + ".png";
}

void QuestionFrame::OnDiagram(wxCommandEvent&) {
    // Beside this window, which stays where it is and keeps the keyboard;
    // asked for again, the figure comes to the front with the keyboard.
    FigureWindow::Open(FigureName(), FigureFile(), this);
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
    // Box n shows choice n, however its text was broken into lines; both
    // are shortened alike.
    const wxString answer = Str2WStr(ShortenText(uq->question.answer));
    for (int n = 0; n < kAnswers; ++n) {
        if (choice_text[n] == answer)
            return n;
    }
    return -1;
}

wxRect QuestionFrame::OnScreen(wxWindow* part, const wxSize& size) const {
    wxPoint at = part->GetPosition();
    for (wxWindow* parent = part->GetParent(); parent && parent != this;
         parent = parent->GetParent())
        at += parent->GetPosition();
    // The frame's border is as wide on each side; the title bar is above.
    const wxSize decorations = GetSize() - GetClientSize();
    const wxPoint client(decorations.GetWidth() / 2,
                         decorations.GetHeight() - decorations.GetWidth() / 2);
    return wxRect(GetPosition() + client + at, size);
}

std::vector<wxRect> QuestionFrame::ChoicesAndButtons() const {
    std::vector<wxRect> parts;
    for (int n = 0; n < kAnswers; ++n)
        parts.push_back(OnScreen(mark_st[n], mark_st[n]->GetSize())
                            .Union(OnScreen(AnswerBox(n), AnswerBox(n)->GetSize())));
    wxWindow* const controls[] = {top_backward_bu, top_forward_bu,  diagram_bu,    check_answer_bu,
                                  worklist_cb,     bot_backward_bu, bot_forward_bu};
    for (wxWindow* control : controls)
        if (control && control->IsShown())
            parts.push_back(OnScreen(control, control->GetSize()));
    return parts;
}

std::vector<wxRect> QuestionFrame::QuestionTexts() const {
    std::vector<wxRect> parts;
    for (wxStaticText* text : {question_st, percent_st, title_st})
        // The question's row is as wide as the window; its lines may not be.
        parts.push_back(OnScreen(text, text->GetBestSize()));
    return parts;
}
