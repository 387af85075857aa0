#include "DialogButtons.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/window.h>

wxStdDialogButtonSizer* ArrangeDialogButtons(wxButton* ok, wxButton* cancel, int gap) {
    auto* sizer = new wxStdDialogButtonSizer();
    sizer->AddButton(ok);
    sizer->AddButton(cancel);
    sizer->Realize();
    // The toolkit's order and its stretch stay; its own fixed spacers and
    // borders (9 pixels between the buttons on GTK) give way to the program's.
    // The keyboard goes through them in the order they are shown.
    wxWindow* previous = nullptr;
    for (std::size_t i = 0; i < sizer->GetItemCount();) {
        wxSizerItem* item = sizer->GetItem(i);
        if (item->IsSpacer() && item->GetProportion() == 0) {
            sizer->Remove(static_cast<int>(i));
            continue;
        }
        if (item->IsWindow()) {
            item->SetFlag((item->GetFlag() & ~wxALL) | (previous ? wxLEFT : 0));
            item->SetBorder(previous ? gap : 0);
            if (previous)
                item->GetWindow()->MoveAfterInTabOrder(previous);
            previous = item->GetWindow();
        }
        ++i;
    }
    return sizer;
}
