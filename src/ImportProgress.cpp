#include "ImportProgress.h"

#include "Accessibility.h"
#include "PlatformFiles.h"
#include "WindowStyle.h"
#include "utils.h"

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using WindowStyle::kMargin;
constexpr int kGaugeRange = 1000;
// The output is read this often; the dialog shows only once the import
// takes longer than a glance, and a cancelled importer that has not ended
// after a while is stopped outright.
constexpr std::chrono::milliseconds kReadEvery(50);
constexpr std::chrono::milliseconds kShowAfter(300);
// The importer ends by itself at once when asked; one that has not ended
// soon after is ended outright, with everything it started.
constexpr std::chrono::milliseconds kCancelWait(2000);
// At most this much of the report is read at each turn, so that the window
// keeps answering whatever the importer writes, and as fast as it writes it.
constexpr std::size_t kReadAtOnce = 256 * 1024;

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What is in the stream now, up to limit bytes, without waiting for more.
std::string Available(wxInputStream* in, std::size_t limit) {
    std::string text;
    char buffer[4096];
    while (in && text.size() < limit && in->CanRead()) {
        in->Read(buffer, std::min(sizeof buffer, limit - text.size()));
        if (in->LastRead() == 0)
            break;
        text.append(buffer, in->LastRead());
    }
    return text;
}

} // namespace

ImportProgress::ImportProgress(wxWindow* parent, const std::string& a_importer,
                               const std::vector<std::string>& a_args, const std::string& file)
    : wxDialog(parent, wxID_ANY, L"Importing", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      importer(a_importer), args(a_args), timer(this) {
    SetFont(WindowStyle::TextFont());
    auto* top_sizer = new wxBoxSizer(wxVERTICAL);
    message_st =
        new wxStaticText(this, wxID_ANY, Str2WStr("Importing " + BaseName(file) + "\xE2\x80\xA6"));
    top_sizer->Add(message_st, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(kMargin));
    progress_ga = new wxGauge(this, wxID_ANY, kGaugeRange, wxDefaultPosition,
                              wxSize(40 * GetCharWidth(), -1));
    Accessibility::SetName(progress_ga, L"Import progress");
    top_sizer->Add(progress_ga, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(kMargin));
    cancel_bu = new wxButton(this, wxID_CANCEL);
    cancel_bu->SetToolTip(L"Stop the import; the pools stay as they were");
    top_sizer->Add(cancel_bu, 0, wxALIGN_RIGHT | wxALL, FromDIP(kMargin));
    SetSizerAndFit(top_sizer);
    message_st->SetMinSize(wxSize(progress_ga->GetSize().GetWidth(), -1));
    // The message is what a screen reader says while the import runs.
    Accessibility::MakeNotification(message_st);
    Fit();
    CentreOnParent();

    Connect(wxEVT_TIMER, wxTimerEventHandler(ImportProgress::OnTimer));
    Connect(wxID_CANCEL, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(ImportProgress::OnCancel));
    Connect(wxEVT_CLOSE_WINDOW, wxCloseEventHandler(ImportProgress::OnClose));
    Connect(wxEVT_END_PROCESS, wxProcessEventHandler(ImportProgress::OnEnded));
}

ImportProgress::~ImportProgress() {
    timer.Stop();
    children.reset();
    // Run() returns only once the importer has ended.
    delete process;
}

void ImportProgress::Run() {
    started = std::chrono::steady_clock::now();
    if (PlatformFiles::Access(importer, X_OK) != 0) {
        Finish("the importer " + importer + " cannot be run: " + std::strerror(errno) +
               "; install Zorvane again");
        return;
    }
    process = new wxProcess(this);
    process->Redirect();
    // File names cross as the file chooser gave them, on every system.
    std::vector<wxString> words = {FileName2WStr(importer), L"--report"};
    for (const std::string& arg : args)
        words.push_back(FileName2WStr(arg));
    std::vector<const wchar_t*> argv;
    for (const wxString& word : words)
        argv.push_back(word.wc_str());
    argv.push_back(nullptr);
    // The importer leads a group of its own, so that what it starts ends with it.
    pid = wxExecute(argv.data(), wxEXEC_ASYNC | wxEXEC_HIDE_CONSOLE | wxEXEC_MAKE_GROUP_LEADER,
                    process);
    if (pid <= 0) {
        Finish("the importer " + importer + " cannot be started");
        return;
    }
    children = std::make_unique<PlatformFiles::ChildGroup>(pid);
    // As a modal dialog runs, but shown only once the import takes a while.
    const wxWindowDisabler others(this);
    wxGUIEventLoop event_loop;
    loop = &event_loop;
    timer.Start(static_cast<int>(kReadEvery.count()));
    if (!ended)
        event_loop.Run();
    loop = nullptr;
    timer.Stop();
    Hide();
}

void ImportProgress::ReadOutput() {
    if (!process)
        return;
    const std::string output = Available(process->GetInputStream(), kReadAtOnce);
    report.Take(output.data(), output.size());
    // Only the end of what it says there is kept, however much that is.
    diagnostics += Available(process->GetErrorStream(), kReadAtOnce);
    if (diagnostics.size() > 4096)
        diagnostics.erase(0, diagnostics.size() - 4096);
}

void ImportProgress::OnTimer(wxTimerEvent&) {
    ReadOutput();
    const auto now = std::chrono::steady_clock::now();
    if (cancelled && !ended && now - cancel_asked > kCancelWait && children)
        children->End();
    // Until there is something to count, the bar only says that it is busy.
    if (report.Done() > 0)
        progress_ga->SetValue(static_cast<int>(report.Done() * kGaugeRange));
    else
        progress_ga->Pulse();
    if (!cancelled && report.pages > 0) {
        const wxString reading = Str2WStr("Reading page " + std::to_string(report.pages_read) +
                                          " of " + std::to_string(report.pages) + "\xE2\x80\xA6");
        if (message_st->GetLabel() != reading)
            message_st->SetLabel(reading);
    }
    if (!IsShown() && now - started > kShowAfter) {
        Show();
        cancel_bu->SetFocus();
    }
}

void ImportProgress::OnCancel(wxCommandEvent&) {
    Cancel();
}

// Closing the window is Cancel too; the dialog stays until the importer ends.
void ImportProgress::OnClose(wxCloseEvent& event) {
    if (event.CanVeto())
        event.Veto();
    Cancel();
}

void ImportProgress::Cancel() {
    if (cancelled || ended)
        return;
    cancelled = true;
    cancel_asked = std::chrono::steady_clock::now();
    // The importer's own way to end on every system: it removes what it had
    // begun to write.
    // An importer that no longer reads its input is ended all the same: what
    // the toolkit would say of the broken pipe is no message for the user.
    {
        const wxLogNull quiet;
        if (wxOutputStream* request = process->GetOutputStream()) {
            const char line[] = "cancel\n";
            request->Write(line, sizeof line - 1);
        }
        process->CloseOutput();
    }
    cancel_bu->Disable();
    Accessibility::Announce(message_st, L"Cancelling the import\u2026");
}

void ImportProgress::OnEnded(wxProcessEvent& event) {
    // What is left in the pipes, as much as at any turn; anything it started
    // and left running ends with it.
    ReadOutput();
    report.End();
    if (children)
        children->End();
    // An outcome counts only from an importer that ended well.
    if (event.GetExitCode() != 0 && report.error.empty())
        report.pool.clear();
    if (!report.Succeeded() && report.error.empty() && !cancelled) {
        // Its last words on standard error, say a crash report.
        std::string said = diagnostics;
        while (!said.empty() && (said.back() == '\n' || said.back() == '\r'))
            said.pop_back();
        said = said.substr(said.find_last_of('\n') + 1);
        Finish("the importer ended without a result (exit status " +
               std::to_string(event.GetExitCode()) + ")" + (said.empty() ? "" : ": " + said));
    }
    ended = true;
    if (loop)
        loop->Exit();
}

void ImportProgress::Finish(const std::string& reason) {
    report.error = reason;
    ended = true;
}
