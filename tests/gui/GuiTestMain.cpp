// Runs the window tests inside a real toolkit application (under Xvfb).

#include "GuiTest.h"

#include <wx/log.h>
#include <wx/modalhook.h>

#include <cstdio>

namespace {

// A toolkit assertion is a bug: it fails the test instead of opening its dialog.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

// Consulted after every other hook: a dialog nobody expected fails the test
// and is cancelled instead of waiting for a user who is not there.
class UnexpectedDialog : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        if (RealModalAllowed())
            return wxID_NONE;
        ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle().utf8_str().data() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS(); // listing needs no display

    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "The window tests need a display: run them under xvfb-run.\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    UnexpectedDialog last_resort;
    last_resort.Register();
    wxTheApp->CallOnInit();

    const int result = RUN_ALL_TESTS();

    DestroyAllWindows();
    last_resort.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
