#include "PoolDialog.h"

#include "Accessibility.h"
#include "ImportCommand.h"
#include "utils.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

const wchar_t* const PoolDialog::kMessage = L"Select which license class question pool to use:";

namespace {

// GNOME's spacing: 12 pixels at the window's edge and between groups, 6
// between related controls.
constexpr int kMargin = 12;
constexpr int kRelated = 6;

const wchar_t* const kPublisher =
    L"The official question pools are published by the question pool committee of the NCVEC "
    L"at ncvec.org, as .docx and .pdf files. Import\u2026 takes them just as they are published.";

// An import as the worker thread leaves it for the dialog.
struct ImportJob {
    std::atomic<bool> done{false};
    int status = 1;
    std::string error;
    std::string name;
    std::string folder;
};

std::string WithoutSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The importer's one-line reason, without its program name.
std::string Reason(const std::string& err) {
    std::istringstream lines(err);
    std::string line, reason;
    const std::string prefix = "zorvane-import: ";
    while (std::getline(lines, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            line.erase(0, prefix.size());
        if (line.compare(0, 8, "warning:") != 0 && reason.empty())
            reason = line;
    }
    return reason.empty() ? std::string("the importer gave no reason") : reason;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

PoolDialog::PoolDialog(const Catalogue& a_catalogue, const PoolEdition::Date& a_today,
                       const std::string& a_program_folder, const std::string& a_user_folder,
                       const std::string& a_last_pool)
    : wxDialog(nullptr, wxID_ANY, kMessage, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      catalogue(a_catalogue), today(a_today), program_folder(a_program_folder),
      user_folder(a_user_folder), last_pool(a_last_pool) {
    // Set before any control exists, so that every control inherits it.
    SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                   wxEmptyString));

    auto* top_sizer = new wxBoxSizer(wxVERTICAL);
    auto* choice_sizer = new wxBoxSizer(wxVERTICAL);
    message_st = new wxStaticText(this, wxID_ANY, kMessage);
    choice_sizer->Add(message_st, 0, wxBOTTOM, kRelated);

    // Shown until an official pool is there: where to get one.
    publisher_st = new wxStaticText(this, wxID_ANY, kPublisher);
    choice_sizer->Add(publisher_st, 0, wxBOTTOM, kRelated);

    pools_lb = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                             wxLB_SINGLE | wxLB_NEEDED_SB);
    Accessibility::SetName(pools_lb, L"Question pools");
    Connect(pools_lb->GetId(), wxEVT_COMMAND_LISTBOX_DOUBLECLICKED,
            wxCommandEventHandler(PoolDialog::OnPoolDoubleClicked));
    choice_sizer->Add(pools_lb, 1, wxEXPAND, 0);
    top_sizer->Add(choice_sizer, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kMargin);

    auto* button_sizer = new wxBoxSizer(wxHORIZONTAL);
    import_bu = new wxButton(this, wxID_ANY, L"&Import\u2026");
    import_bu->SetToolTip(L"Add a question pool from an official .docx or .pdf publication");
    Connect(import_bu->GetId(), wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(PoolDialog::OnImport));
    button_sizer->Add(import_bu, 0, 0, 0);
    button_sizer->AddStretchSpacer(1);
    auto* cancel_bu = new wxButton(this, wxID_CANCEL);
    button_sizer->Add(cancel_bu, 0, wxRIGHT, kRelated);
    auto* ok_bu = new wxButton(this, wxID_OK);
    ok_bu->SetDefault();
    button_sizer->Add(ok_bu, 0, 0, 0);
    top_sizer->Add(button_sizer, 0, wxEXPAND | wxALL, kMargin);

    SetSizer(top_sizer);
    ShowCatalogue(catalogue.Preselected(today, last_pool));
    Centre(wxBOTH);
    pools_lb->SetFocus();
}

void PoolDialog::ShowCatalogue(int selection) {
    wxArrayString labels;
    int widest = 0;
    for (const Catalogue::Entry& entry : catalogue.entries) {
        labels.Add(Str2WStr(entry.Label(today)));
        widest = std::max(widest, pools_lb->GetTextExtent(labels.Last()).GetWidth());
    }
    pools_lb->Set(labels);
    if (selection >= 0 && selection < static_cast<int>(labels.size())) {
        pools_lb->SetSelection(selection);
        pools_lb->EnsureVisible(selection);
    }

    // Room for eight pools and for the longest label, within a small screen.
    const int char_width = pools_lb->GetCharWidth();
    const int width = std::min(std::max(widest + 6 * char_width, 44 * char_width), 900);
    pools_lb->SetMinSize(wxSize(width, pools_lb->GetCharHeight() * 12));
    publisher_st->Show(catalogue.OnlySample());
    publisher_st->SetLabel(kPublisher); // undoes an earlier wrap
    publisher_st->Wrap(width);
    GetSizer()->SetSizeHints(this);
    Layout();
}

int PoolDialog::GetSelection() const {
    return pools_lb->GetSelection();
}

void PoolDialog::SetSelection(int index) {
    pools_lb->SetSelection(index);
}

void PoolDialog::OnPoolDoubleClicked(wxCommandEvent&) {
    if (IsModal() && GetSelection() != wxNOT_FOUND)
        EndModal(wxID_OK);
}

void PoolDialog::OnImport(wxCommandEvent&) {
    wxFileDialog chooser(this, L"Import a Question Pool", wxEmptyString, wxEmptyString,
                         L"Question pool publications (*.docx, *.pdf, *.txt)|"
                         L"*.docx;*.DOCX;*.pdf;*.PDF;*.txt;*.TXT|All files|*",
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    // The native dialog may not yet report the whole path when answered at once.
    wxString path = chooser.GetPath();
    if (path.empty())
        path = chooser.GetDirectory() + L"/" + chooser.GetFilename();
    ImportFile(WStr2FileName(path));
}

bool PoolDialog::ImportFile(const std::string& path) {
    // The import runs beside the event loop, so that a long one can show
    // that it is under way; it shares nothing with the dialog but the job.
    // The toolkit's list of image formats is shared: fill it here, before the
    // importer runs beside the dialog, with the formats a publication's
    // figures come in (the importer would add them all otherwise, and not
    // from this thread).
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
        wxImage::AddHandler(new wxGIFHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxImage::AddHandler(new wxBMPHandler);
#if wxUSE_LIBTIFF // the Windows build has no TIFF library
    if (!wxImage::FindHandler(wxBITMAP_TYPE_TIFF))
        wxImage::AddHandler(new wxTIFFHandler);
#endif
    auto job = std::make_shared<ImportJob>();
    const std::string program = WithoutSlash(program_folder);
    const std::string user = user_folder.empty() ? std::string() : WithoutSlash(user_folder);
    std::thread worker([job, program, user, path] {
        try {
            ImportCommand command(program, user);
            std::ostringstream out, err;
            job->status = command.Run({"--", path}, out, err);
            job->error = err.str();
            job->name = command.ImportedName();
            job->folder = command.ImportedDataDir();
        } catch (const std::exception& error) {
            job->status = 1;
            job->error = error.what();
        }
        job->done = true;
    });

    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<wxProgressDialog> progress; // deleted at the end, as the toolkit expects
    while (!job->done) {
        if (!progress && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300))
            progress = std::make_unique<wxProgressDialog>(
                L"Importing", Str2WStr("Importing " + BaseName(path) + "\xE2\x80\xA6"), 100, this,
                wxPD_APP_MODAL | wxPD_AUTO_HIDE);
        if (progress)
            progress->Pulse();
        wxMilliSleep(20);
    }
    worker.join();
    progress.reset();

    if (job->status != 0) {
        wxMessageDialog message(this,
                                Str2WStr("The file could not be imported as a question pool:\n" +
                                         Reason(job->error) +
                                         "\n\nThe pools already there are unchanged."),
                                L"Import Failed", wxOK | wxICON_ERROR);
        message.ShowModal();
        return false;
    }

    // The catalogue as it now is, with the new pool selected.
    catalogue = Catalogue::Read(program_folder, user_folder);
    int selection = catalogue.Preselected(today, last_pool);
    for (std::size_t i = 0; i < catalogue.entries.size(); ++i)
        if (catalogue.entries[i].name == job->name &&
            WithoutSlash(catalogue.entries[i].folder) == WithoutSlash(job->folder))
            selection = static_cast<int>(i);
    ShowCatalogue(selection);
    return true;
}
