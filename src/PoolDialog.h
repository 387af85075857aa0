#pragma once

#include "Catalogue.h"
#include "PoolEdition.h"

#include <wx/dialog.h>

#include <string>

class wxButton;
class wxListBox;
class wxStaticText;

// The choice of a question pool at start-up: the pools of both data folders,
// each with whether it is in force today, and Import… to add a pool from an
// official publication without leaving the program.
class PoolDialog : public wxDialog {
public:
    // The folders end in "/"; an empty user folder means none is known.
    // importer: the program that imports a publication (zorvane-import).
    // last_pool is the pool file chosen last time, offered first while it
    // is listed and not expired.
    PoolDialog(const Catalogue& catalogue, const PoolEdition::Date& today,
               const std::string& program_folder, const std::string& user_folder,
               const std::string& importer, const std::string& last_pool = "");

    // The position of the chosen entry in GetCatalogue().entries; -1 for none.
    int GetSelection() const;
    void SetSelection(int index);
    // The catalogue as listed, with any pool imported meanwhile.
    const Catalogue& GetCatalogue() const { return catalogue; }

    // Imports an official publication with the importer, into the program's
    // folder where it may be written and the user's otherwise, then lists
    // and selects the new pool and says what was imported. A failure is told
    // in a message box; it, and Cancel, leave the pools as they were.
    // Returns whether it was imported.
    bool ImportFile(const std::string& path);

    // The dialog's title and message.
    static const wchar_t* const kMessage;

private:
    void OnImport(wxCommandEvent& event);
    void OnPoolDoubleClicked(wxCommandEvent& event);
    void ShowCatalogue(int selection);

    Catalogue catalogue;
    PoolEdition::Date today;
    std::string program_folder;
    std::string user_folder;
    std::string importer;
    std::string last_pool;
    std::string imported; // what the last import did, once there was one

    wxStaticText* message_st = nullptr;
    wxStaticText* publisher_st = nullptr;
    wxStaticText* imported_st = nullptr; // what the last import did
    wxListBox* pools_lb = nullptr;
    wxButton* import_bu = nullptr;
};
