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

class Main;
class wxSizer;

// The last window of a test: the final score, the verdict of a sample exam
// and what passing takes, the score in each subelement, and the needs-work
// list, which can be saved for a later test or practised at once. New Test
// starts another test of the same pool; Done ends the program.
class ResultsFrame : public wxFrame {
public:
    // The score and the needs-work list come from the test's totals in
    // UserQuestion. With the application, the records of the test give the
    // score in each subelement of its pool, and New Test is offered.
    ResultsFrame(const std::vector<UserQuestion>& a_questions,
                 const FormatDialog::Formats& a_format, Main* a_calling_obj = nullptr);

    // Gives the first button (New Test where offered, never Done) the
    // keyboard, and says the score and the verdict to a screen reader, once
    // shown. Keys pressed in the first half second do nothing.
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
    // What passing a sample exam takes, and a line per subelement of the test.
    void AddDetails(wxSizer* sizer, const std::vector<UserQuestion>& questions);
    void OnNewTest(wxCommandEvent& event);
    void OnPractise(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    wxButton* FirstButton() const;
    std::vector<std::string> ListedNames() const;
    void OnWorkItemSelected(wxCommandEvent& event);
    void OnSaveList(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);

    const FormatDialog::Formats format;
    Main* calling_obj;
    std::string percent_string;
    std::string passed = "failed";
    wxStaticText* score_st = nullptr;
    wxString spoken; // the score line and the counts, as a screen reader says them
    wxListBox* work_lb = nullptr;
    wxButton* save_list_bu = nullptr;
    wxButton* practise_bu = nullptr;
    wxButton* new_test_bu = nullptr;
    wxButton* done_bu = nullptr;
    wxLongLong opened_at = 0;
};
