// Runs the window tests inside a real toolkit application (under Xvfb).

#include "GuiTest.h"

#include <wx/log.h>
#include <wx/modalhook.h>

#include <cstdio>
#include <cstring>

#ifdef __WXGTK__
#include <glib.h>
#endif

namespace {

int gtk_warnings = 0;

#ifdef __WXGTK__
// Counts the toolkit's warnings, so that a test can tell it caused none, and
// writes them out as usual.
GLogWriterOutput CountGtkWarnings(GLogLevelFlags level, const GLogField* fields, gsize n_fields,
                                  gpointer data) {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
        for (gsize i = 0; i < n_fields; ++i)
            if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0 &&
                (std::strcmp(static_cast<const char*>(fields[i].value), "Gtk") == 0 ||
                 std::strcmp(static_cast<const char*>(fields[i].value), "Gdk") == 0))
                ++gtk_warnings;
    return g_log_writer_default(level, fields, n_fields, data);
}
#endif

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

int GtkWarnings() {
    return gtk_warnings;
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS(); // listing needs no display

#ifdef __WXGTK__
    g_log_set_writer_func(CountGtkWarnings, nullptr, nullptr);
#endif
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
