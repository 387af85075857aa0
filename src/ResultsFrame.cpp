#include "ResultsFrame.h"

#include "PlatformFiles.h"
#include "utils.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

wxFont TextFont(wxFontWeight weight) {
    return wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, weight, false, wxEmptyString);
}

#ifndef _WIN32
// Writes the lines to a stream; false with errno set when anything failed.
bool WriteLines(std::FILE* file, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (std::fwrite(name.data(), 1, name.size(), file) != name.size() ||
            std::fputc('\n', file) == EOF)
            return false;
    }
    return std::fflush(file) == 0;
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

// Writes straight into something that is not a plain file, such as a device.
std::string WriteInPlace(const std::string& filename, const std::vector<std::string>& names) {
    std::FILE* file = std::fopen(filename.c_str(), "w");
    if (!file)
        return ErrorText(errno);
    const bool written = WriteLines(file, names);
    const int error = errno;
    if (std::fclose(file) != 0 && written)
        return ErrorText(errno);
    return written ? std::string() : ErrorText(error);
}
#endif

} // namespace

ResultsFrame::ResultsFrame(const std::vector<UserQuestion>&, const FormatDialog::Formats& a_format)
    : wxFrame(nullptr, wxID_ANY, L"Zorvane", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE, wxASCII_STR(wxFrameNameStr)),
      format(a_format) {
    SetFont(TextFont(wxFONTWEIGHT_NORMAL));
    auto* main_sizer = new wxBoxSizer(wxVERTICAL);

    GetPercentString();
    const std::string score = format == FormatDialog::SAMPLE
                                  ? "You " + passed + " with " + percent_string
                                  : "Final Score is " + percent_string;
    auto* score_st = new wxStaticText(this, wxID_ANY, Str2WStr(score));
    score_st->SetFont(TextFont(wxFONTWEIGHT_BOLD));
    main_sizer->Add(score_st, 0, wxALL | wxALIGN_CENTER, 5);

    std::vector<std::string>* worklist = UserQuestion::GetWorkList();
    if (!worklist->empty()) {
        std::sort(worklist->begin(), worklist->end());
        worklist->erase(std::unique(worklist->begin(), worklist->end()), worklist->end());
        auto* box_sizer = new wxStaticBoxSizer(wxVERTICAL, this, L"Needs Work List");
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
        work_lb->SetMinSize(wxSize(-1, work_lb->GetCharHeight() * 8));
        Connect(work_lb->GetId(), wxEVT_COMMAND_LISTBOX_SELECTED,
                wxCommandEventHandler(ResultsFrame::OnWorkItemSelected));
        box_sizer->Add(work_lb, 1, wxALL | wxEXPAND, 5);
        save_list_bu = new wxButton(box, wxID_ANY, L"Save Needs Work List");
        Connect(save_list_bu->GetId(), wxEVT_COMMAND_BUTTON_CLICKED,
                wxCommandEventHandler(ResultsFrame::OnSaveList));
        box_sizer->Add(save_list_bu, 0, wxALL | wxALIGN_CENTER, 5);
        main_sizer->Add(box_sizer, 1, wxEXPAND, 5);
    }

    main_sizer->Add(
        new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
        wxALL | wxEXPAND, 5);
    done_bu = new wxButton(this, wxID_EXIT, L"Done");
    Connect(wxID_EXIT, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(ResultsFrame::OnClose));
    done_bu->SetFocus();
    main_sizer->Add(done_bu, 0, wxALL | wxALIGN_CENTER, 5);
    SetBackgroundColour(done_bu->GetBackgroundColour());

    SetSizer(main_sizer);
    main_sizer->SetSizeHints(this);
    Centre(wxBOTH);
}

void ResultsFrame::GetPercentString() {
    percent_string = UserQuestion::ScoreText();
    if (UserQuestion::total_answered == 0)
        return;
    const double percent =
        static_cast<double>(UserQuestion::total_correct) / UserQuestion::total_answered * 100;
    passed = percent < 74.0 ? "failed" : "passed";
}

void ResultsFrame::OnWorkItemSelected(wxCommandEvent&) {
    // The list is for reading: a click leaves nothing selected.
    const int selection = work_lb->GetSelection();
    if (selection != wxNOT_FOUND)
        work_lb->Deselect(selection);
}

void ResultsFrame::OnSaveList(wxCommandEvent&) {
    wxFileDialog dialog(this, L"Save Needs-Work File As", wxEmptyString, wxEmptyString, L"*.txt",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxString path = dialog.GetPath();
    if (path.empty())
        return;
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

    std::vector<std::string> names;
    for (unsigned int i = 0; i < work_lb->GetCount(); ++i)
        names.push_back(WStr2Str(work_lb->GetString(i)));
    const std::string error = WriteWorkListFile(WStr2FileName(path), names);
    if (!error.empty()) {
        wxMessageDialog message(this, path + L": " + Str2WStr(error),
                                L"Error Saving Needs-Work File", wxOK | wxICON_ERROR);
        message.ShowModal();
    }
}

void ResultsFrame::OnClose(wxCommandEvent&) {
    Close(true);
}

#ifdef _WIN32
// Windows has no links or devices a user would save to: a new file beside the
// target, moved over it when complete.
std::string ResultsFrame::WriteWorkListFile(const std::string& filename,
                                            const std::vector<std::string>& names) {
    std::string content;
    for (const std::string& name : names)
        content += name + '\n';
    return PlatformFiles::Replace(filename, content);
}
#else
std::string ResultsFrame::WriteWorkListFile(const std::string& filename,
                                            const std::vector<std::string>& names) {
    std::string target = filename;
    struct stat info;
    const bool exists = stat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode))
        return WriteInPlace(target, names);
    if (exists) {
        // Save through a link into the file it points to, not over the link.
        char resolved[PATH_MAX];
        if (realpath(target.c_str(), resolved))
            target = resolved;
    }

    // Write a new file beside the target and put it in place only when it is
    // complete, so the old list survives any failure.
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = folder + (slash == std::string::npos ? "/." : ".") + base + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return ErrorText(errno);

    mode_t mode;
    if (exists) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    std::FILE* file = fdopen(fd, "w");
    if (!file) {
        const int error = errno;
        close(fd);
        unlink(temp.c_str());
        return ErrorText(error);
    }
    bool written = fchmod(fd, mode) == 0 && WriteLines(file, names) && fsync(fd) == 0;
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temp.c_str(), target.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temp.c_str());
        return ErrorText(error);
    }
    return std::string();
}
#endif
