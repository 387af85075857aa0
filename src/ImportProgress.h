#pragma once

#include "ImportReport.h"
#include "PlatformFiles.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class wxButton;
class wxGauge;
class wxGUIEventLoop;
class wxProcess;
class wxProcessEvent;
class wxStaticText;

// One import, run by the importer program (zorvane-import --report) in a
// process of its own, so that a damaged file can hang or crash nothing but
// that process. The dialog shows the progress the importer reports, once the
// import takes long enough to be noticed, and Cancel, which asks the importer
// to stop: it leaves the data folders as they were.
class ImportProgress : public wxDialog {
public:
    // args: the importer's arguments after --report; file: the file imported.
    ImportProgress(wxWindow* parent, const std::string& importer,
                   const std::vector<std::string>& args, const std::string& file);
    ~ImportProgress() override;

    // Runs the import to its end; meanwhile every other window waits.
    void Run();

    // What the importer reported. Without a pool or an error (it could not be
    // started, or ended without a word), the error says what is known.
    const ImportReport& Report() const { return report; }
    bool Cancelled() const { return cancelled; }

private:
    void OnTimer(wxTimerEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnEnded(wxProcessEvent& event);
    void ReadOutput();
    void Cancel();
    void Finish(const std::string& reason);

    std::string importer;
    std::vector<std::string> args;
    ImportReport report;
    std::string diagnostics; // what the importer wrote on standard error
    wxProcess* process = nullptr;
    long pid = 0;
    std::unique_ptr<PlatformFiles::ChildGroup> children; // the importer and all it started
    wxGUIEventLoop* loop = nullptr;
    wxTimer timer;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point cancel_asked;
    bool cancelled = false;
    bool ended = false;

    wxStaticText* message_st = nullptr;
    wxGauge* progress_ga = nullptr;
    wxButton* cancel_bu = nullptr;
};
