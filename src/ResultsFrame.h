#pragma once

#include "FormatDialog.h"
#include "UserQuestion.h"

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

// The last window of a test: the final score, the verdict of a sample exam,
// and the needs-work list, which can be saved for a later test.
class ResultsFrame : public wxFrame {
public:
    // The score and the needs-work list come from the test's totals in
    // UserQuestion; the records of the test are not read.
    ResultsFrame(const std::vector<UserQuestion>& a_questions,
                 const FormatDialog::Formats& a_format);

    // Gives Done the keyboard, and says the score and the verdict to a
    // screen reader, once shown.
    bool Show(bool show = true) override;

    // Writes the names, one per line, to filename. The file is replaced only
    // once the new one is complete, so a failed save never destroys it.
    // Returns the system's error text, or an empty string on success.
    static std::string WriteWorkListFile(const std::string& filename,
                                         const std::vector<std::string>& names);

private:
    void GetPercentString();
    // How many were right and how many were left unanswered, such as
    // "26 of 35 right, 2 not answered", or, where the score is over the
    // answered questions, "6 of the 26 answered right; 14 not answered".
    static std::string CountsText(FormatDialog::Formats format);
    void OnWorkItemSelected(wxCommandEvent& event);
    void OnSaveList(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);

    const FormatDialog::Formats format;
    std::string percent_string;
    std::string passed = "failed";
    wxStaticText* score_st = nullptr;
    wxString spoken; // the score line and the counts, as a screen reader says them
    wxListBox* work_lb = nullptr;
    wxButton* save_list_bu = nullptr;
    wxButton* done_bu = nullptr;
};
