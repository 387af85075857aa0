#include "ResultsFrame.h"

#include "Accessibility.h"
#include "Exam.h"
#include "FigureWindow.h"
#include "FileChooser.h"
#include "Main.h"
#include "PlatformFiles.h"
#include "WindowStyle.h"
#include "utils.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/time.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace {

using WindowStyle::kGroup;
using WindowStyle::kMargin;
using WindowStyle::kRelated;

// Keys pressed this soon after the window opens were meant for the question
// window before it (a second Enter, a held key's repeats): they do nothing.
constexpr long kKeyGuardMs = 500;

using WindowStyle::TextFont;

// Makes a line of text as wide as its font needs. Before the window is first
// shown the toolkit measures a label in its default font, not the window's
// larger one, and the window would open too narrow for the line.
void FitText(wxStaticText* text) {
    const wxSize extent = text->GetTextExtent(text->GetLabel());
    text->SetMinSize(wxSize(extent.GetWidth() + 2, extent.GetHeight())); // 2: rounding in GTK
}

} // namespace

ResultsFrame::ResultsFrame(const std::vector<UserQuestion>& a_questions,
                           const FormatDialog::Formats& a_format, Main* a_calling_obj)
    : wxFrame(nullptr, wxID_ANY,
              a_calling_obj ? Str2WStr(a_calling_obj->GetExam().name + " \xE2\x80\x94 Results")
                            : wxString(L"Results"),
              wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, wxASCII_STR(wxFrameNameStr)),
      format(a_format), calling_obj(a_calling_obj) {
    SetFont(TextFont(wxFONTWEIGHT_NORMAL));
    auto* main_sizer = new wxBoxSizer(wxVERTICAL);

    GetPercentString();
    const std::string score = format == FormatDialog::SAMPLE
                                  ? "You " + passed + " with " + percent_string
                                  : "Final Score is " + percent_string;
    // Said to a screen reader when the window opens (see Show): the keyboard
    // is on a button, far from the score.
    score_st = new wxStaticText(this, wxID_ANY, Str2WStr(score));
    score_st->SetFont(TextFont(wxFONTWEIGHT_BOLD));
    const std::string counts = CountsText(format);
    auto* counts_st = new wxStaticText(this, wxID_ANY, Str2WStr(counts));
    spoken = Str2WStr(score + ". " + counts + ".");
    FitText(score_st);
    FitText(counts_st);
    auto* score_sizer = new wxBoxSizer(wxVERTICAL);
    score_sizer->Add(score_st, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    score_sizer->Add(counts_st, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, FromDIP(kRelated));
    AddDetails(score_sizer, a_questions);
    main_sizer->Add(score_sizer, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(kMargin));

    std::vector<std::string>* worklist = UserQuestion::GetWorkList();
    if (!worklist->empty()) {
        std::sort(worklist->begin(), worklist->end());
        worklist->erase(std::unique(worklist->begin(), worklist->end()), worklist->end());
        auto* box_sizer = new wxStaticBoxSizer(wxVERTICAL, this, L"Needs-Work List");
        wxArrayString names;
        for (const std::string& name : *worklist)
            names.Add(Str2WStr(name));
        // The list has served its purpose: from here on the list box holds it.
        worklist->clear();
        worklist->shrink_to_fit();

        wxWindow* box = box_sizer->GetStaticBox();
        work_lb = new wxListBox(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, names,
                                wxLB_SINGLE | wxLB_SORT | wxLB_ALWAYS_SB);
        // Room for several names: the toolkit's default shows two, too few
        // to read a list by, and too short for its own scroll bar.
        work_lb->SetMinSize(wxSize(work_lb->GetCharWidth() * 20, work_lb->GetCharHeight() * 8));
        Accessibility::SetName(work_lb, L"Needs-Work List");
        Connect(work_lb->GetId(), wxEVT_COMMAND_LISTBOX_SELECTED,
                wxCommandEventHandler(ResultsFrame::OnWorkItemSelected));
        box_sizer->AddSpacer(FromDIP(kRelated));
        box_sizer->Add(work_lb, 1, wxLEFT | wxRIGHT | wxEXPAND, FromDIP(kGroup));
        auto* list_buttons = new wxBoxSizer(wxHORIZONTAL);
        save_list_bu = new wxButton(box, wxID_ANY, L"&Save Needs-Work List");
        Connect(save_list_bu->GetId(), wxEVT_COMMAND_BUTTON_CLICKED,
                wxCommandEventHandler(ResultsFrame::OnSaveList));
        list_buttons->Add(save_list_bu, 0, 0, 0);
        if (calling_obj) {
            practise_bu = new wxButton(box, wxID_ANY, L"&Practise These Now");
            practise_bu->SetToolTip(L"A new test of the questions on this list");
            Connect(practise_bu->GetId(), wxEVT_COMMAND_BUTTON_CLICKED,
                    wxCommandEventHandler(ResultsFrame::OnPractise));
            list_buttons->Add(practise_bu, 0, wxLEFT, FromDIP(kRelated));
        }
        box_sizer->Add(list_buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxTOP,
                       FromDIP(kRelated));
        box_sizer->AddSpacer(FromDIP(kGroup));
        main_sizer->Add(box_sizer, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(kMargin));
    }

    main_sizer->Add(
        new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
        wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(kMargin));
    auto* button_sizer = new wxBoxSizer(wxHORIZONTAL);
    if (calling_obj) {
        new_test_bu = new wxButton(this, wxID_ANY, L"&New Test");
        new_test_bu->SetToolTip(L"Another test of the same pool");
        Connect(new_test_bu->GetId(), wxEVT_COMMAND_BUTTON_CLICKED,
                wxCommandEventHandler(ResultsFrame::OnNewTest));
        button_sizer->Add(new_test_bu, 0, wxRIGHT, FromDIP(kRelated));
    }
    // Done ends the program: it is never where the keyboard starts.
    done_bu = new wxButton(this, wxID_EXIT, L"Done");
    Connect(wxID_EXIT, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(ResultsFrame::OnClose));
    button_sizer->Add(done_bu, 0, 0, 0);
    Connect(wxEVT_CHAR_HOOK, wxKeyEventHandler(ResultsFrame::OnCharHook));
    main_sizer->Add(button_sizer, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(kMargin));
    SetBackgroundColour(done_bu->GetBackgroundColour());

    SetSizer(main_sizer);
    main_sizer->SetSizeHints(this);
    Centre(wxBOTH);

    // The needs-work box labels its list; the score lines label nothing.
    Accessibility::SetLabelFor(score_st, nullptr);
    Accessibility::SetLabelFor(counts_st, nullptr);
    if (work_lb)
        Accessibility::SetLabelFor(work_lb->GetParent(), work_lb); // its box
}

wxButton* ResultsFrame::FirstButton() const {
    if (new_test_bu)
        return new_test_bu;
    return save_list_bu ? save_list_bu : done_bu;
}

void ResultsFrame::OnCharHook(wxKeyEvent& event) {
    if (wxGetLocalTimeMillis() - opened_at < kKeyGuardMs)
        return; // swallowed
    event.Skip();
}

bool ResultsFrame::Show(bool show) {
    const bool changed = wxFrame::Show(show);
    if (show) {
        opened_at = wxGetLocalTimeMillis();
        // Without this a new window may not take the keyboard at all.
        FirstButton()->SetFocus();
        // Said once the window has the keyboard, so that what a screen reader
        // says on the focus does not cut it short; and only then made a
        // notification, which a screen reader would also say as the window
        // appears.
        CallAfter([this] {
            Accessibility::MakeNotification(score_st);
            Accessibility::Speak(score_st, spoken);
        });
    }
    return changed;
}

void ResultsFrame::GetPercentString() {
    // A sample exam is judged as the real one is: every question counts, and
    // one left unanswered counts as wrong. Other tests score what was answered.
    const int out_of =
        format == FormatDialog::SAMPLE ? UserQuestion::total_num : UserQuestion::total_answered;
    if (UserQuestion::total_answered == 0 || out_of <= 0) {
        percent_string = "0.0 %";
        return;
    }
    const double percent = static_cast<double>(UserQuestion::total_correct) / out_of * 100;
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << percent << " %";
    percent_string = text.str();
    passed = UserQuestion::total_correct < Exam::PassMark(out_of) ? "failed" : "passed";
}

std::string ResultsFrame::CountsText(FormatDialog::Formats format) {
    const int answered = UserQuestion::total_answered;
    const int total = std::max(UserQuestion::total_num, answered);
    const std::string right = std::to_string(UserQuestion::total_correct);
    const std::string skipped = std::to_string(total - answered) + " not answered";
    // A sample exam is scored over all its questions, the other tests over
    // the answered ones: then the line says so.
    if (answered < total && format != FormatDialog::SAMPLE)
        return answered == 0
                   ? skipped
                   : right + " of the " + std::to_string(answered) + " answered right; " + skipped;
    return right + " of " + std::to_string(total) + " right, " +
           (answered == total ? std::string("all answered") : skipped);
}

void ResultsFrame::AddDetails(wxSizer* sizer, const std::vector<UserQuestion>& questions) {
    if (format == FormatDialog::SAMPLE) {
        const int total = std::max(UserQuestion::total_num, UserQuestion::total_answered);
        auto* needed_st = new wxStaticText(this, wxID_ANY,
                                           Str2WStr(std::to_string(Exam::PassMark(total)) + " of " +
                                                    std::to_string(total) + " right are needed"));
        FitText(needed_st);
        Accessibility::SetLabelFor(needed_st, nullptr);
        sizer->Add(needed_st, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, FromDIP(kRelated));
    }
    if (!calling_obj)
        return;
    const auto scores = calling_obj->GetExam().ScoreBySubelement(questions);
    if (scores.empty())
        return;
    // One block of lines, aligned on their left, under the centred score.
    std::string text;
    for (const Exam::SubelementScore& score : scores)
        text += (text.empty() ? "" : "\n") + score.title + ": " + std::to_string(score.right) +
                " of " + std::to_string(score.questions) + " right";
    auto* lines = new wxStaticText(this, wxID_ANY, wxEmptyString);
    lines->SetLabelText(Str2WStr(text));
    Accessibility::SetLabelFor(lines, nullptr);
    sizer->Add(lines, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, FromDIP(kGroup));
}

void ResultsFrame::OnNewTest(wxCommandEvent&) {
    calling_obj->NewTest(this);
}

void ResultsFrame::OnPractise(wxCommandEvent&) {
    calling_obj->PractiseList(this, ListedNames());
}

std::vector<std::string> ResultsFrame::ListedNames() const {
    std::vector<std::string> names;
    for (unsigned int i = 0; i < work_lb->GetCount(); ++i)
        names.push_back(WStr2Str(work_lb->GetString(i)));
    return names;
}

void ResultsFrame::OnWorkItemSelected(wxCommandEvent&) {
    // The list is for reading: a click leaves nothing selected.
    const int selection = work_lb->GetSelection();
    if (selection != wxNOT_FOUND)
        work_lb->Deselect(selection);
}

void ResultsFrame::OnSaveList(wxCommandEvent&) {
    wxFileDialog dialog(this, L"Save Needs-Work File As", FileChooser::StartFolder(), wxEmptyString,
                        L"*.txt", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxString path = dialog.GetPath();
    if (path.empty())
        return;
    FileChooser::Remember(path);
    if (!path.EndsWith(L".txt")) {
        path += L".txt";
        // The dialog asked about the name without ".txt"; ask about this one.
        if (wxFileName::Exists(path)) {
            wxMessageDialog ask(this,
                                L"A file named \"" + wxFileName(path).GetFullName() +
                                    L"\" already exists. Do you want to replace it?",
                                L"Save Needs-Work File As",
                                wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
            if (ask.ShowModal() != wxID_YES)
                return;
        }
    }

    const std::string error = WriteWorkListFile(WStr2FileName(path), ListedNames());
    if (!error.empty()) {
        wxMessageDialog message(this, path + L": " + Str2WStr(error),
                                L"Error Saving Needs-Work File", wxOK | wxICON_ERROR);
        message.ShowModal();
    }
}

void ResultsFrame::OnClose(wxCommandEvent&) {
    // Nothing of the test may keep the program running.
    FigureWindow::CloseAll();
    Close(true);
    // The window goes at idle time, which a click from a screen reader does
    // not bring on by itself: without this it would stay on the screen.
    wxWakeUpIdle();
}

std::string ResultsFrame::WriteWorkListFile(const std::string& filename,
                                            const std::vector<std::string>& names) {
    std::string content;
    for (const std::string& name : names)
        content += name + '\n';
    return PlatformFiles::Replace(filename, content);
}
