#pragma once

#include "PoolEdition.h"
#include "StudyProgress.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

class Exam;
class StudyHistory;

// Asks how the test is made from the loaded pool: a sample exam, all
// questions, the questions of one subelement or of a needs-work list file,
// or a review of what the study history says is due; and whether to shuffle
// them. Above, a line of the student's progress with the pool, and Progress…
// for the details. OK only closes it with a complete choice.
class FormatDialog : public wxDialog {
public:
    enum Formats { SAMPLE = 0, ALL = 1, TOPIC = 2, WORK_LIST = 3, REVIEW = 4 };

    // Without a history, no progress is shown and nothing can be reviewed.
    explicit FormatDialog(Exam* a_exam, StudyHistory* a_history = nullptr,
                          const PoolEdition::Date& a_today = PoolEdition::Today());
    ~FormatDialog() override;

    Formats GetFormat() const { return format; }
    bool Shuffle() const;
    std::string GetTopic() const { return topic; }
    std::string GetWorkListFilename() const { return work_list_fn; }

private:
    void OnSampleRadioButtonClicked(wxCommandEvent& event);
    void OnAllRadioButtonClicked(wxCommandEvent& event);
    void OnTopicRadioButtonClicked(wxCommandEvent& event);
    void OnWorkListRadioButtonClicked(wxCommandEvent& event);
    void OnReviewRadioButtonClicked(wxCommandEvent& event);
    void OnProgressButtonClicked(wxCommandEvent& event);
    void OnTopicSelected(wxCommandEvent& event);
    void OnWorkListFilenameButtonClicked(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    // A message box over the dialog: what is missing, and what to do.
    void Tell(const wxString& what, const wxString& what_to_do);
    void SetTopic(bool enable);
    void SetWorkList(bool enable);
    void SetShuffle(bool enable);
    // Reads the pool's progress from the history and shows it.
    void ShowProgress();

    wxRadioButton* sample_rb = nullptr;
    wxRadioButton* all_rb = nullptr;
    wxRadioButton* topic_rb = nullptr;
    wxRadioButton* work_list_rb = nullptr;
    Formats format = SAMPLE;
    Exam* exam;
    wxListBox* topic_lb = nullptr;
    std::string topic;
    wxStaticText* work_list_fn_st = nullptr;
    wxTextCtrl* work_list_fn_tc = nullptr;
    std::string work_list_fn;
    wxButton* work_list_fn_bn = nullptr;
    wxRadioButton* review_rb = nullptr;
    wxStaticText* review_st = nullptr;
    wxCheckBox* shuffle_cb = nullptr;
    StudyHistory* history;
    PoolEdition::Date today;
    std::unique_ptr<StudyProgress> progress; // none without a usable history
    wxStaticText* progress_st = nullptr;
    int progress_width = 0; // where the progress line is broken
    wxButton* progress_bu = nullptr;
};
