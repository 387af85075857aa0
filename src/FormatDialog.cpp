#include "FormatDialog.h"

#include "Exam.h"
#include "utils.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>

FormatDialog::FormatDialog(Exam* a_exam)
    : wxDialog(nullptr, wxID_ANY, L"Zorvane", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      exam(a_exam) {
    // Set before any control exists, so that every control inherits it.
    SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                   wxEmptyString));

    auto* top_sizer = new wxBoxSizer(wxVERTICAL);
    auto* format_sizer = new wxStaticBoxSizer(wxVERTICAL, this, L"Which format?");
    // The controls belong to the dialog itself, so that the box's frame does
    // not clip the ones that reach its edge.
    wxWindow* box = this;

    sample_rb = new wxRadioButton(box, wxID_ANY, L"Sample exam", wxDefaultPosition, wxDefaultSize,
                                  wxRB_GROUP);
    Connect(sample_rb->GetId(), wxEVT_COMMAND_RADIOBUTTON_SELECTED,
            wxCommandEventHandler(FormatDialog::OnSampleRadioButtonClicked));
    format_sizer->Add(sample_rb, 0, wxALL, 5);

    all_rb = new wxRadioButton(box, wxID_ANY, L"All questions");
    Connect(all_rb->GetId(), wxEVT_COMMAND_RADIOBUTTON_SELECTED,
            wxCommandEventHandler(FormatDialog::OnAllRadioButtonClicked));
    format_sizer->Add(all_rb, 0, wxALL, 5);

    topic_rb = new wxRadioButton(box, wxID_ANY, L"All from topic:");
    Connect(topic_rb->GetId(), wxEVT_COMMAND_RADIOBUTTON_SELECTED,
            wxCommandEventHandler(FormatDialog::OnTopicRadioButtonClicked));
    format_sizer->Add(topic_rb, 0, wxALL, 5);

    wxArrayString names;
    const auto subelement_names = exam->GetSubelementList();
    for (const std::string& name : *subelement_names)
        names.Add(Str2WStr(name));
    topic_lb = new wxListBox(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, names,
                             wxLB_SINGLE | wxLB_ALWAYS_SB | wxLB_HSCROLL);
    Connect(topic_lb->GetId(), wxEVT_COMMAND_LISTBOX_SELECTED,
            wxCommandEventHandler(FormatDialog::OnTopicSelected));
    format_sizer->Add(topic_lb, 0, wxALL, 5);

    work_list_rb = new wxRadioButton(box, wxID_ANY, L"Use Needs-Work List");
    Connect(work_list_rb->GetId(), wxEVT_COMMAND_RADIOBUTTON_SELECTED,
            wxCommandEventHandler(FormatDialog::OnWorkListRadioButtonClicked));
    format_sizer->Add(work_list_rb, 0, wxALL, 5);

    auto* file_row_sizer = new wxBoxSizer(wxVERTICAL);
    work_list_fn_st = new wxStaticText(box, wxID_ANY, L"Needs-Work File Name:");
    file_row_sizer->Add(work_list_fn_st, 0, 0, 0);
    auto* file_sizer = new wxBoxSizer(wxHORIZONTAL);
    work_list_fn_tc = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxTE_READONLY);
    file_sizer->Add(work_list_fn_tc, 1, wxEXPAND, 0);
    work_list_fn_bn =
        new wxButton(box, wxID_ANY, L"...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    Connect(work_list_fn_bn->GetId(), wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(FormatDialog::OnWorkListFilenameButtonClicked));
    file_sizer->Add(work_list_fn_bn, 0, wxLEFT, 5);
    file_row_sizer->Add(file_sizer, 0, wxEXPAND, 0);
    format_sizer->Add(file_row_sizer, 0, wxEXPAND, 0);
    top_sizer->Add(format_sizer, 1, wxEXPAND | wxALL, 5);

    auto* shuffle_sizer = new wxBoxSizer(wxHORIZONTAL);
    shuffle_cb = new wxCheckBox(this, wxID_ANY, L"Shuffle Questions");
    shuffle_cb->SetValue(true);
    shuffle_sizer->Add(shuffle_cb, 0, wxALL, 5);
    top_sizer->Add(shuffle_sizer, 0, wxALL, 5);

    auto* button_sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* cancel_bu = new wxButton(this, wxID_CANCEL, L"&Cancel");
    Connect(wxID_CANCEL, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(FormatDialog::OnCancel));
    button_sizer->Add(cancel_bu, 0, wxALIGN_CENTER | wxBOTTOM, 5);
    auto* ok_bu = new wxButton(this, wxID_OK, L"&OK");
    Connect(wxID_OK, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(FormatDialog::OnOK));
    ok_bu->SetDefault();
    button_sizer->Add(ok_bu, 0, wxALIGN_CENTER | wxBOTTOM, 5);

    top_sizer->Add(
        new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
        wxEXPAND, 0);
    top_sizer->Add(button_sizer, 0, wxALIGN_CENTER, 0);

    SetTopic(false);
    SetWorkList(false);
    SetShuffle(false);

    SetSizer(top_sizer);
    top_sizer->SetSizeHints(this);
    Centre(wxBOTH);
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

void FormatDialog::OnTopicSelected(wxCommandEvent&) {
    const int selection = topic_lb->GetSelection();
    if (selection != wxNOT_FOUND)
        topic = WStr2Str(topic_lb->GetString(selection));
}

void FormatDialog::OnWorkListFilenameButtonClicked(wxCommandEvent&) {
    wxFileDialog file_dialog(this, L"Select a Needs-Work File", wxEmptyString, wxEmptyString,
                             L"*.txt", wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR);
    if (file_dialog.ShowModal() != wxID_OK)
        return;
    work_list_fn_tc->ChangeValue(file_dialog.GetPath());
    work_list_fn_tc->SetInsertionPointEnd(); // the end of a long path stays in view
    work_list_fn = WStr2FileName(work_list_fn_tc->GetValue());
}

void FormatDialog::OnOK(wxCommandEvent&) {
    if (format == TOPIC && topic.empty())
        return;
    if (format == WORK_LIST && work_list_fn.empty())
        return;
    EndModal(wxID_OK);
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
