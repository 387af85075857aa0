#include "FormatDialog.h"

#include "Accessibility.h"
#include "DialogButtons.h"
#include "Exam.h"
#include "FileChooser.h"
#include "ProgressWindow.h"
#include "StudyHistory.h"
#include "WindowStyle.h"
#include "utils.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>

#include <algorithm>

namespace {

using WindowStyle::kGroup;
using WindowStyle::kMargin;
using WindowStyle::kRelated;

// Subelements an official pool has: the topic list shows that many at once.
constexpr int kTopicRows = 10;

// The list box's size for its names: every official subelement in view
// without scrolling, the longest name in full where the screen allows.
wxSize TopicListSize(wxListBox* list) {
    int width = 0;
    for (const wxString& name : list->GetStrings())
        width = std::max(width, list->GetTextExtent(name).GetWidth());
    const int scroll_bar = std::max(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list), 12);
    // A row is the text and the cell's padding; the frame adds a little.
    const int row = list->GetCharHeight() + list->FromDIP(kRelated);
    const int rows = std::max(4, std::min(kTopicRows, static_cast<int>(list->GetCount())));
    const int screen = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    const int widest = std::max(list->FromDIP(320),
                                std::min(list->FromDIP(640), screen - 12 * list->FromDIP(kMargin)));
    const int padding = list->FromDIP(kRelated);
    return wxSize(std::min(widest, width + scroll_bar + 4 * padding), rows * row + 2 * padding);
}

// Adds a row to the box, inside its margins, indented from its left margin
// (the sizer's border is the same on every side it is given to).
template <typename Item> void AddRow(wxSizer* box_sizer, Item* item, int margin, int indent) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddSpacer(margin + indent);
    row->Add(item, 1, 0, 0);
    row->AddSpacer(margin);
    box_sizer->Add(row, 0, wxEXPAND, 0);
}

} // namespace

FormatDialog::FormatDialog(Exam* a_exam, StudyHistory* a_history, const PoolEdition::Date& a_today)
    : wxDialog(nullptr, wxID_ANY, Str2WStr(a_exam->name + " \xE2\x80\x94 New Test"),
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      exam(a_exam), history(a_history), today(a_today) {
    // Set before any control exists, so that every control inherits it.
    SetFont(WindowStyle::TextFont());

    auto* top_sizer = new wxBoxSizer(wxVERTICAL);
    // The student's progress with the pool comes first; Progress… below
    // tells the details.
    progress_st = new wxStaticText(this, wxID_ANY, wxEmptyString);
    top_sizer->Add(progress_st, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(kMargin));

    auto* format_sizer = new wxStaticBoxSizer(wxVERTICAL, this, L"Which format?");
    // The box groups its choices for a screen reader too.
    wxWindow* box = format_sizer->GetStaticBox();
    sample_rb = new wxRadioButton(box, wxID_ANY, L"Sample exam", wxDefaultPosition, wxDefaultSize,
                                  wxRB_GROUP);
    Connect(sample_rb->GetId(), wxEVT_COMMAND_RADIOBUTTON_SELECTED,
            wxCommandEventHandler(FormatDialog::OnSampleRadioButtonClicked));
    format_sizer->AddSpacer(FromDIP(kRelated));
    format_sizer->Add(sample_rb, 0, wxLEFT | wxRIGHT, FromDIP(kGroup));

    all_rb = new wxRadioButton(box, wxID_ANY, L"All questions");
    Connect(all_rb->GetId(), wxEVT_COMMAND_RADIOBUTTON_SELECTED,
            wxCommandEventHandler(FormatDialog::OnAllRadioButtonClicked));
    format_sizer->AddSpacer(FromDIP(kRelated));
    format_sizer->Add(all_rb, 0, wxLEFT | wxRIGHT, FromDIP(kGroup));

    topic_rb = new wxRadioButton(box, wxID_ANY, L"All from topic:");
    Connect(topic_rb->GetId(), wxEVT_COMMAND_RADIOBUTTON_SELECTED,
            wxCommandEventHandler(FormatDialog::OnTopicRadioButtonClicked));
    format_sizer->AddSpacer(FromDIP(kRelated));
    format_sizer->Add(topic_rb, 0, wxLEFT | wxRIGHT, FromDIP(kGroup));
    // The controls that belong to a choice stand under its text, not its dot.
    const int indent = std::max(0, topic_rb->GetBestSize().GetWidth() -
                                       topic_rb->GetTextExtent(L"All from topic:").GetWidth());

    // Each with its designator, as the results and the progress name them.
    wxArrayString names;
    for (const Subelement& sub : exam->subelement) {
        std::string title = sub.Title(exam->letter);
        // A pool read from a file that is no text may start its name with a
        // NUL, which would end the shown text right there.
        title.erase(std::remove(title.begin(), title.end(), '\0'), title.end());
        names.Add(Str2WStr(title));
    }
    topic_lb = new wxListBox(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, names,
                             wxLB_SINGLE | wxLB_ALWAYS_SB | wxLB_HSCROLL);
    topic_lb->SetMinSize(TopicListSize(topic_lb));
    Accessibility::SetName(topic_lb, L"Topics");
    Connect(topic_lb->GetId(), wxEVT_COMMAND_LISTBOX_SELECTED,
            wxCommandEventHandler(FormatDialog::OnTopicSelected));
    format_sizer->AddSpacer(FromDIP(kRelated));
    AddRow(format_sizer, topic_lb, FromDIP(kGroup), indent);

    work_list_rb = new wxRadioButton(box, wxID_ANY, L"Use Needs-Work List");
    Connect(work_list_rb->GetId(), wxEVT_COMMAND_RADIOBUTTON_SELECTED,
            wxCommandEventHandler(FormatDialog::OnWorkListRadioButtonClicked));
    format_sizer->AddSpacer(FromDIP(kGroup));
    format_sizer->Add(work_list_rb, 0, wxLEFT | wxRIGHT, FromDIP(kGroup));

    auto* file_row_sizer = new wxBoxSizer(wxVERTICAL);
    work_list_fn_st = new wxStaticText(box, wxID_ANY, L"Needs-Work File Name:");
    file_row_sizer->Add(work_list_fn_st, 0, 0, 0);
    file_row_sizer->AddSpacer(FromDIP(kRelated));
    auto* file_sizer = new wxBoxSizer(wxHORIZONTAL);
    work_list_fn_tc = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxTE_READONLY);
    Accessibility::SetName(work_list_fn_tc, L"Needs-Work File Name");
    file_sizer->Add(work_list_fn_tc, 1, wxEXPAND, 0);
    work_list_fn_bn =
        new wxButton(box, wxID_ANY, L"...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    // As high as the text beside it and at least as wide, so that its dots
    // have room around them.
    const wxSize fitted = work_list_fn_bn->GetBestSize();
    work_list_fn_bn->SetMinSize(wxSize(std::max(fitted.GetWidth() + 2 * FromDIP(kGroup),
                                                work_list_fn_tc->GetBestSize().GetHeight()),
                                       -1));
    Accessibility::SetName(work_list_fn_bn, L"Choose a needs-work file");
    work_list_fn_bn->SetToolTip(L"Choose a needs-work file");
    Connect(work_list_fn_bn->GetId(), wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(FormatDialog::OnWorkListFilenameButtonClicked));
    file_sizer->Add(work_list_fn_bn, 0, wxLEFT | wxEXPAND, FromDIP(kRelated));
    file_row_sizer->Add(file_sizer, 0, wxEXPAND, 0);
    format_sizer->AddSpacer(FromDIP(kRelated));
    AddRow(format_sizer, file_row_sizer, FromDIP(kGroup), indent);

    // What is due stands beside its choice: the dialog must fit a small screen.
    auto* review_sizer = new wxBoxSizer(wxHORIZONTAL);
    review_rb = new wxRadioButton(box, wxID_ANY, L"Review what is due");
    Connect(review_rb->GetId(), wxEVT_COMMAND_RADIOBUTTON_SELECTED,
            wxCommandEventHandler(FormatDialog::OnReviewRadioButtonClicked));
    review_sizer->Add(review_rb, 0, wxALIGN_CENTER_VERTICAL, 0);
    review_st = new wxStaticText(box, wxID_ANY, wxEmptyString);
    review_sizer->Add(review_st, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(kGroup));
    format_sizer->AddSpacer(FromDIP(kGroup));
    format_sizer->Add(review_sizer, 0, wxLEFT | wxRIGHT, FromDIP(kGroup));
    format_sizer->AddSpacer(FromDIP(kGroup));
    top_sizer->Add(format_sizer, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(kMargin));

    auto* shuffle_sizer = new wxBoxSizer(wxHORIZONTAL);
    shuffle_cb = new wxCheckBox(this, wxID_ANY, L"Shuffle Questions");
    shuffle_cb->SetValue(true);
    shuffle_sizer->Add(shuffle_cb, 0, 0, 0);
    top_sizer->Add(shuffle_sizer, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(kMargin));

    // As in the pool dialog: its own button at the left, OK and Cancel at the right.
    auto* button_sizer = new wxBoxSizer(wxHORIZONTAL);
    progress_bu = new wxButton(this, wxID_ANY, L"&Progress\u2026");
    progress_bu->SetToolTip(L"Your progress with this pool, subelement by subelement");
    Connect(progress_bu->GetId(), wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(FormatDialog::OnProgressButtonClicked));
    button_sizer->Add(progress_bu, 0, 0, 0);
    button_sizer->AddStretchSpacer(1);
    button_sizer->AddSpacer(FromDIP(kGroup));
    auto* cancel_bu = new wxButton(this, wxID_CANCEL, L"&Cancel");
    Connect(wxID_CANCEL, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(FormatDialog::OnCancel));
    auto* ok_bu = new wxButton(this, wxID_OK, L"&OK");
    Connect(wxID_OK, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(FormatDialog::OnOK));
    ok_bu->SetDefault();
    button_sizer->Add(ArrangeDialogButtons(ok_bu, cancel_bu, FromDIP(kRelated)), 0, 0, 0);

    top_sizer->Add(
        new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
        wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(kMargin));
    top_sizer->Add(button_sizer, 0, wxEXPAND | wxALL, FromDIP(kMargin));

    SetTopic(false);
    SetWorkList(false);
    SetShuffle(false);

    // The progress line is one line where the screen has room.
    progress_width = wxSystemSettings::GetMetric(wxSYS_SCREEN_X) - 4 * FromDIP(kMargin);
    SetSizer(top_sizer);
    ShowProgress();
    Centre(wxBOTH);

    // The box's title names its group; it is no label of the check box after
    // it. The progress and due lines are read as they are, and label nothing.
    Accessibility::SetLabelFor(box, nullptr);
    Accessibility::SetLabelFor(progress_st, nullptr);
    Accessibility::SetLabelFor(review_st, nullptr);
    // The progress line is said as the dialog opens, after its title.
    Accessibility::MakeDialog(this);
}

void FormatDialog::ShowProgress() {
    progress.reset();
    if (history && history->Usable())
        progress = std::make_unique<StudyProgress>(
            *exam, history->Records(StudyHistory::PoolOf(*exam)), today.DayNumber());
    progress_st->SetLabelText(progress ? Str2WStr(progress->Summary())
                                       : wxString(L"No study history is kept during this run."));
    progress_st->Wrap(progress_width);
    progress_bu->Enable(progress != nullptr);

    // A review needs answers to go by.
    const bool can_review = progress && progress->total.seen > 0;
    review_rb->Enable(can_review);
    review_st->Enable(can_review);
    review_st->SetLabelText(can_review
                                ? Str2WStr(progress->DueLine())
                                : wxString(L"Offered once answers to this pool are recorded"));
    Accessibility::SetDescription(review_rb, review_st->GetLabelText());
    if (!can_review && format == REVIEW) {
        sample_rb->SetValue(true);
        wxCommandEvent event;
        OnSampleRadioButtonClicked(event);
    }
    GetSizer()->SetSizeHints(this);
    Layout();
}

FormatDialog::~FormatDialog() = default;

bool FormatDialog::Shuffle() const {
    return shuffle_cb->GetValue();
}

void FormatDialog::OnSampleRadioButtonClicked(wxCommandEvent&) {
    if (!sample_rb->GetValue())
        return;
    format = SAMPLE;
    SetTopic(false);
    SetWorkList(false);
    SetShuffle(false);
}

void FormatDialog::OnAllRadioButtonClicked(wxCommandEvent&) {
    if (!all_rb->GetValue())
        return;
    format = ALL;
    SetTopic(false);
    SetWorkList(false);
    SetShuffle(true);
}

void FormatDialog::OnTopicRadioButtonClicked(wxCommandEvent&) {
    if (!topic_rb->GetValue())
        return;
    format = TOPIC;
    SetTopic(true);
    SetWorkList(false);
    SetShuffle(true);
}

void FormatDialog::OnWorkListRadioButtonClicked(wxCommandEvent&) {
    if (!work_list_rb->GetValue())
        return;
    format = WORK_LIST;
    SetTopic(false);
    SetWorkList(true);
    SetShuffle(true);
}

void FormatDialog::OnReviewRadioButtonClicked(wxCommandEvent&) {
    if (!review_rb->GetValue())
        return;
    format = REVIEW;
    SetTopic(false);
    SetWorkList(false);
    SetShuffle(true);
}

void FormatDialog::OnProgressButtonClicked(wxCommandEvent&) {
    if (!history)
        return;
    ProgressWindow window(this, *exam, *history, today);
    window.ShowModal();
    ShowProgress(); // the progress may have been forgotten meanwhile
}

void FormatDialog::OnTopicSelected(wxCommandEvent&) {
    const int selection = topic_lb->GetSelection();
    if (selection != wxNOT_FOUND && selection < static_cast<int>(exam->subelement.size()))
        topic = exam->subelement[selection].name;
}

void FormatDialog::OnWorkListFilenameButtonClicked(wxCommandEvent&) {
    wxFileDialog file_dialog(this, L"Select a Needs-Work File", FileChooser::StartFolder(),
                             wxEmptyString, L"*.txt", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (file_dialog.ShowModal() != wxID_OK)
        return;
    FileChooser::Remember(file_dialog.GetPath());
    work_list_fn_tc->ChangeValue(file_dialog.GetPath());
    work_list_fn_tc->SetInsertionPointEnd(); // the end of a long path stays in view
    work_list_fn = WStr2FileName(work_list_fn_tc->GetValue());
}

void FormatDialog::OnOK(wxCommandEvent&) {
    // An incomplete choice keeps the dialog open and says what is missing;
    // the control that completes it then has the keyboard.
    if (format == TOPIC && topic.empty()) {
        Tell(L"No Topic Chosen", L"Choose a topic in the list under \"All from topic:\".");
        topic_lb->SetFocus();
        return;
    }
    if (format == WORK_LIST && work_list_fn.empty()) {
        Tell(L"No Needs-Work File Chosen",
             L"Choose a needs-work file with the \"...\" button under \"Use Needs-Work List\".");
        work_list_fn_bn->SetFocus();
        return;
    }
    if (format == REVIEW && progress && progress->total.due == 0 &&
        progress->total.NeverSeen() == 0) {
        const wxString next =
            progress->next_due
                ? L"The next questions are due on " +
                      Str2WStr(PoolEdition::Date::FromDayNumber(*progress->next_due).Iso()) +
                      L". Choose another format meanwhile."
                : wxString(L"Choose another format.");
        Tell(L"Nothing Is Due for Review", next);
        sample_rb->SetFocus();
        return;
    }
    EndModal(wxID_OK);
}

void FormatDialog::Tell(const wxString& what, const wxString& what_to_do) {
    wxMessageDialog message(this, what, what, wxOK | wxICON_INFORMATION);
    message.SetExtendedMessage(what_to_do);
    message.ShowModal();
}

void FormatDialog::OnCancel(wxCommandEvent&) {
    EndModal(wxID_CANCEL);
}

void FormatDialog::SetTopic(bool enable) {
    topic_lb->Enable(enable);
}

void FormatDialog::SetWorkList(bool enable) {
    work_list_fn_st->Enable(enable);
    work_list_fn_tc->Enable(enable);
    work_list_fn_bn->Enable(enable);
}

void FormatDialog::SetShuffle(bool enable) {
    if (!enable)
        shuffle_cb->SetValue(true);
    shuffle_cb->Enable(enable);
}
