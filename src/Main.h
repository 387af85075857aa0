#pragma once

#include "Catalogue.h"
#include "Exam.h"
#include "FormatDialog.h"
#include "StudyHistory.h"
#include "UserQuestion.h"

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/iconbndl.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

// The application: start-up from the pool choice to the first question, and
// the state the question and results windows share.
class Main : public wxApp {
public:
    Main();
    ~Main() override;

    bool OnInit() override;
    int OnExit() override;
    // A failure that escapes an event handler is shown in a message, and the
    // program goes on; one that escapes everything is shown before it ends.
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;
    // Idle time, after which the windows' texts label what they should.
    bool ProcessIdle() override;

    // Replaces the question window by the one for the next (true) or the
    // previous (false) question; after the last question, opens the results.
    void ViewQuestion(const bool& next);
    // Keeps a judged answer in the study history.
    void RecordAnswer(const UserQuestion& uq);
    // Asks whether to stop the test when its window is closed.
    bool ConfirmStopTest(wxWindow* question_window);
    // Ends the test before its last question: the question window goes, and
    // the results of the answers so far come.
    void StopTest();
    // A new test of the named questions at once, in place of the results.
    void PractiseList(wxFrame* results, const std::vector<std::string>& names);
    // Shows the format dialog again for another test of the same pool; the
    // results window comes back when no test is started.
    void NewTest(wxFrame* results);

    const Exam& GetExam() const { return exam; }
    // The data folder of the chosen pool, where its figures are.
    const std::string& GetDataPath() const { return data_path; }
    const std::string& GetSeparator() const { return separator; }

protected:
    // Start-up in its steps, so that each can be driven on its own.
    void SetPaths(const std::string& exec_dir);
    // The study history in the folder, whose problems are told in messages.
    void OpenHistory(const std::string& folder);
    bool LoadPool();
    bool StartTest();
    // Where a new test starts: no window yet, the first question next.
    void ResetTest();
    // The results window of the test, which is over from here on.
    void ShowResults();

    // The catalogues of the program's own data folder and of the user's.
    std::unique_ptr<Catalogue> ReadExamsFile();
    void ReadTstFile(const std::string& test_name);
    std::unique_ptr<std::vector<UserQuestion>> ReadWorkListFile(const std::string& filename,
                                                                bool shuffle);

    std::unique_ptr<wxIconBundle> icon;
    Exam exam;
    std::string separator;
    std::string exec_path;
    std::string data_path;    // the folder of the pool in use
    std::string program_path; // the program's own data folder
    std::string user_path;    // the user's own data folder; empty when unknown
    std::unique_ptr<std::vector<UserQuestion>> questions;
    std::unique_ptr<StudyHistory> history; // none: nothing is recorded
    FormatDialog::Formats format = FormatDialog::SAMPLE;
    // How many names the needs-work list held, to tell why it gave no test.
    std::size_t work_list_names = 0;

    // Where the test stands: the window on screen and the record it shows.
    wxWeakRef<wxFrame> question_dialog;
    std::size_t current = 0;
    bool first_time = true;
    bool reporting_failure = false;
    // The question windows' size: settled when the test starts, from all its
    // questions, so that the buttons stay where the pointer is; larger where
    // the user made a window larger.
    wxSize question_size;
};
