// The least a wxWidgets program does to put a dialog on screen: the baseline
// for the program's start-up. It shows the same kind of dialog as the pool
// choice, with one entry, and nothing else.

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/choicdlg.h>

class MinimalApp : public wxApp {
public:
    bool OnInit() override {
        wxArrayString choices;
        choices.Add(L"The only entry");
        wxSingleChoiceDialog dialog(nullptr, L"Minimal dialog", L"Minimal dialog", choices);
        dialog.ShowModal();
        return false;
    }
};

wxIMPLEMENT_APP(MinimalApp);
