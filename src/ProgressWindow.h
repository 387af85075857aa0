#pragma once

#include "PoolEdition.h"
#include "StudyProgress.h"

#include <wx/dialog.h>

#include <vector>

class Exam;
class StudyHistory;
class wxButton;
class wxStaticText;

// The student's progress with a pool, one row per subelement: its title, a
// bar of the questions right the last time, wrong the last time and never
// seen, and the same figures in words, which a screen reader says for the
// bar. Forget Progress of This Pool… removes the pool's history, after asking.
class ProgressWindow : public wxDialog {
public:
    ProgressWindow(wxWindow* parent, const Exam& a_exam, StudyHistory& a_history,
                   const PoolEdition::Date& a_today);

    // The colours of the bar: they differ in lightness too, so that they are
    // told apart without their hue.
    static const wxColour kRightColour;
    static const wxColour kWrongColour;
    static const wxColour kNeverColour;
    // The bars' outline and focus ring.
    static wxColour LineColour();

private:
    void OnForget(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    // Reads the progress from the history and shows it.
    void ShowProgress();

    const Exam& exam;
    StudyHistory& history;
    PoolEdition::Date today;
    wxStaticText* summary_st = nullptr;
    std::vector<wxWindow*> bars; // one per subelement, in pool order
    std::vector<wxStaticText*> words;
    wxButton* forget_bu = nullptr;
};
