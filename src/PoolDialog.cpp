/*
 * Lets the user choose one question pool from a Catalogue and add pools from a publication file by
 * running a separate importer program. The constructor builds the controls and calls
 * ShowCatalogue, which fills the list, selects an entry and sizes the dialog around the longest
 * label. OnImport asks for a file and hands it to ImportFile, which runs the importer through
 * ImportProgress, rereads the catalogue from both folders and shows it again. The catalogue and
 * the imported text are state shared by these steps: ShowCatalogue reads both, and only ImportFile
 * changes them after construction.
 */
#include "PoolDialog.h"

#include "Accessibility.h"
#include "DataFolders.h"
#include "DialogButtons.h"
#include "FileChooser.h"
#include "ImportProgress.h"
#include "WindowStyle.h"
#include "utils.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

const wchar_t* const PoolDialog::kMessage = L"Select which license class question pool to use:";

namespace {

using WindowStyle::kMargin;
using WindowStyle::kRelated;

const wchar_t* const kPublisher =
    L"The official question pools are published by the question pool committee of the NCVEC "
    L"at ncvec.org, as .docx and .pdf files. Import\u2026 takes them just as they are published.";

// Trailing slashes are stripped, but a lone "/" is kept; for example "a/b//" becomes "a/b". This
// lets folder names be compared whether or not they end in "/".
std::string WithoutSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// "1 figure", "3 figures"
std::string Count(int count, const std::string& thing) {
    // The plural is only an appended "s", so a count of 0 gives "0 figures".
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// What an import did, in a sentence or two.
std::string Outcome(const ImportReport& report, const PoolEdition::Date& today) {
    // For example, a report of 35 questions and 1 figure with no usable date gives the pool name
    // followed by ": 35 questions, 1 figure.".
    std::string said = "Imported \xE2\x80\x9C" + report.pool +
                       "\xE2\x80\x9D: " + Count(report.questions, "question") + ", " +
                       Count(report.figures, "figure");
    // The edition is described only when the effective date parses; otherwise that part is left
    // out without any notice.
    if (const std::optional<PoolEdition::Date> date = PoolEdition::ParseDate(report.effective))
        said += ", " + PoolEdition(*date).Describe(today);
    said += ".";
    if (!report.replaces.empty())
        said +=
            " It replaces the earlier import of \xE2\x80\x9C" + report.replaces + "\xE2\x80\x9D.";
    // A single warning is quoted in full. With more than one, the number shown comes from
    // warnings_given, not from the size of the warnings list.
    if (report.warnings.size() == 1)
        said += " One question or figure was left out: " + report.warnings[0] + ".";
    else if (!report.warnings.empty())
        said += " " + std::to_string(report.warnings_given) +
                " questions or figures were left out; zorvane-import --check lists them.";
    return said;
}

} // namespace

PoolDialog::PoolDialog(const Catalogue& a_catalogue, const PoolEdition::Date& a_today,
                       const std::string& a_program_folder, const std::string& a_user_folder,
                       const std::string& a_importer, const std::string& a_last_pool)
    : wxDialog(nullptr, wxID_ANY, kMessage, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      catalogue(a_catalogue), today(a_today), program_folder(a_program_folder),
      user_folder(a_user_folder), importer(a_importer), last_pool(a_last_pool) {
    // Set before any control exists, so that every control inherits it.
    SetFont(WindowStyle::TextFont());

    auto* top_sizer = new wxBoxSizer(wxVERTICAL);
    auto* choice_sizer = new wxBoxSizer(wxVERTICAL);
    message_st = new wxStaticText(this, wxID_ANY, kMessage);
    choice_sizer->Add(message_st, 0, wxBOTTOM, FromDIP(kRelated));

    // Shown until an official pool is there: where to get one.
    publisher_st = new wxStaticText(this, wxID_ANY, kPublisher);
    choice_sizer->Add(publisher_st, 0, wxBOTTOM, FromDIP(kRelated));

    pools_lb = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                             wxLB_SINGLE | wxLB_NEEDED_SB);
    Accessibility::SetName(pools_lb, L"Question pools");
    Connect(pools_lb->GetId(), wxEVT_COMMAND_LISTBOX_DOUBLECLICKED,
            wxCommandEventHandler(PoolDialog::OnPoolDoubleClicked));
    choice_sizer->Add(pools_lb, 1, wxEXPAND, 0);
    // Shown once a pool is imported.
    imported_st = new wxStaticText(this, wxID_ANY, wxEmptyString);
    Accessibility::MakeNotification(imported_st);
    choice_sizer->Add(imported_st, 0, wxTOP, FromDIP(kRelated));
    // Proportion 1 lets the list take any extra height when the dialog is resized, while the
    // button row keeps its own height.
    top_sizer->Add(choice_sizer, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(kMargin));

    auto* button_sizer = new wxBoxSizer(wxHORIZONTAL);
    import_bu = new wxButton(this, wxID_ANY, L"&Import\u2026");
    import_bu->SetToolTip(L"Add a question pool from an official .docx or .pdf publication");
    Connect(import_bu->GetId(), wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(PoolDialog::OnImport));
    button_sizer->Add(import_bu, 0, 0, 0);
    // The spacer keeps Import at the left edge and pushes OK and Cancel to the right.
    button_sizer->AddStretchSpacer(1);
    auto* cancel_bu = new wxButton(this, wxID_CANCEL);
    auto* ok_bu = new wxButton(this, wxID_OK);
    ok_bu->SetDefault();
    button_sizer->Add(ArrangeDialogButtons(ok_bu, cancel_bu, FromDIP(kRelated)), 0, 0, 0);
    top_sizer->Add(button_sizer, 0, wxEXPAND | wxALL, FromDIP(kMargin));

    SetSizer(top_sizer);
    // This call must come after SetSizer, because ShowCatalogue calls GetSizer()->SetSizeHints.
    ShowCatalogue(catalogue.Preselected(today, last_pool));
    Centre(wxBOTH);
    pools_lb->SetFocus();
    // The question labels the list; the hint on where to get pools does not.
    Accessibility::SetLabelFor(message_st, pools_lb);
    // Passing nullptr makes these texts label no control.
    Accessibility::SetLabelFor(publisher_st, nullptr);
    Accessibility::SetLabelFor(imported_st, nullptr);
}

void PoolDialog::ShowCatalogue(int selection) {
    wxArrayString labels;
    int widest = 0;
    for (const Catalogue::Entry& entry : catalogue.entries) {
        labels.Add(Str2WStr(entry.Label(today)));
        // Each label is measured in the list box's own font, so the widest value matches what the
        // list box will display.
        widest = std::max(widest, pools_lb->GetTextExtent(labels.Last()).GetWidth());
    }
    pools_lb->Set(labels);
    // An index out of range, including -1 when nothing is preselected, leaves the list with no
    // selection.
    if (selection >= 0 && selection < static_cast<int>(labels.size())) {
        pools_lb->SetSelection(selection);
        pools_lb->EnsureVisible(selection);
    }

    // Room for eight pools and for the longest label, within a small screen.
    const int char_width = pools_lb->GetCharWidth();
    // Example: with char_width 8 and widest 500, max(548, 352) is 548, which is below the cap of
    // 900. A label 1000 pixels wide is capped at 900.
    const int width = std::min(std::max(widest + 6 * char_width, 44 * char_width), 900);
    pools_lb->SetMinSize(wxSize(width, pools_lb->GetCharHeight() * 12));
    publisher_st->Show(catalogue.OnlySample());
    // Wrap breaks the label into lines at the old width, so the unbroken text is restored before
    // it is wrapped at the new width.
    publisher_st->SetLabel(kPublisher); // undoes an earlier wrap
    publisher_st->Wrap(width);
    // This text stays hidden until an import succeeds, and it is then kept for every later
    // refresh.
    imported_st->Show(!imported.empty());
    imported_st->SetLabelText(Str2WStr(imported));
    imported_st->Wrap(width);
    // The dialog's minimum size is recomputed from the list's new minimum size and the wrapped
    // texts.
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
    // A double-click does nothing unless the dialog is shown modally and an entry is selected.
    if (IsModal() && GetSelection() != wxNOT_FOUND)
        EndModal(wxID_OK);
}

void PoolDialog::OnImport(wxCommandEvent&) {
    wxFileDialog chooser(this, L"Import a Question Pool", FileChooser::StartFolder(), wxEmptyString,
                         L"Question pool publications (*.docx, *.pdf, *.txt)|"
                         L"*.docx;*.DOCX;*.pdf;*.PDF;*.txt;*.TXT|All files|*",
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    // The native dialog may not yet report the whole path when answered at once.
    wxString path = chooser.GetPath();
    if (path.empty())
        path = chooser.GetDirectory() + L"/" + chooser.GetFilename();
    FileChooser::Remember(path);
    ImportFile(WStr2FileName(path));
}

bool PoolDialog::ImportFile(const std::string& path) {
    // The same folder the importer would choose by itself; named here, so that
    // the pool lands where this dialog lists pools.
    std::vector<std::string> args;
    const std::string program = WithoutSlash(program_folder);
    // The program folder is used when no user folder is known or when that folder may be written;
    // otherwise the importer gets --user.
    if (user_folder.empty() || DataFolders::MayWriteIn(program))
        args = {"--data-dir", program};
    else
        args = {"--user"};
    // "--" ends the options, so a path that starts with "-" is still read as a file name.
    args.push_back("--");
    args.push_back(path);
    ImportProgress progress(this, importer, args, path);
    progress.Run();
    const ImportReport& report = progress.Report();

    // The catalogue as it now is, also after Cancel or a failure, with the
    // new pool selected, or else the one selected before.
    const int before = GetSelection();
    std::string name, folder;
    if (report.Succeeded()) {
        name = report.pool;
        folder = report.folder;
    } else if (before >= 0) {
        // This index is still valid here, because the catalogue is only reread further down.
        const Catalogue::Entry& selected = catalogue.entries[static_cast<std::size_t>(before)];
        name = selected.name;
        folder = catalogue.Folder(selected);
    }
    catalogue = Catalogue::Read(program_folder, user_folder);
    int selection = catalogue.Preselected(today, last_pool);
    // A match needs the same name and the same folder, with trailing slashes ignored. If several
    // entries match, the last one wins; if none does, the Preselected choice stays.
    for (std::size_t i = 0; i < catalogue.entries.size(); ++i)
        if (catalogue.entries[i].name == name &&
            WithoutSlash(catalogue.Folder(catalogue.entries[i])) == WithoutSlash(folder))
            selection = static_cast<int>(i);
    // A failure or a Cancel still refreshes the list, since the folders may have changed. A Cancel
    // returns without any message.
    if (!report.Succeeded()) {
        ShowCatalogue(selection);
        if (progress.Cancelled())
            return false;
        wxMessageDialog message(this,
                                Str2WStr("The file could not be imported as a question pool:\n" +
                                         report.error +
                                         "\n\nThe pools already there are unchanged."),
                                L"Import Failed", wxOK | wxICON_ERROR);
        message.ShowModal();
        return false;
    }
    // The outcome is stored before ShowCatalogue runs, so that ShowCatalogue shows it and wraps
    // it.
    imported = Outcome(report, today);
    Accessibility::Announce(imported_st, Str2WStr(imported));
    ShowCatalogue(selection);
    return true;
}
