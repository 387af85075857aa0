#pragma once

// What the window tests share: the application object opened up for driving
// start-up step by step, a data folder laid out like the installed one,
// simulated clicks, and answers for the modal dialogs the program shows.

#include "FormatDialog.h"
#include "Main.h"
#include "PoolDialog.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/testing.h>

#include <functional>
#include <string>
#include <vector>

// Windows' headers make MessageBox a macro for their own function.
#ifdef MessageBox
#undef MessageBox
#endif

class TestApp : public Main {
public:
    // Only the icon: each test drives the rest of start-up itself.
    bool OnInit() override;

    using Main::exam;
    using Main::format;
    using Main::history;
    using Main::LoadPool;
    using Main::OpenHistory;
    using Main::questions;
    using Main::ReadExamsFile;
    using Main::ReadTstFile;
    using Main::ReadWorkListFile;
    using Main::ResetTest;
    using Main::SetPaths;
    using Main::StartTest;

    // Forgets the pool, the test, where it stood and the study history, as
    // a new run would.
    void Reset();
    // Puts a test in place without the format dialog.
    void SetTest(std::vector<UserQuestion> test, FormatDialog::Formats test_format);
    const std::string& DataPath() const { return data_path; }
    const wxIconBundle* Icon() const { return icon.get(); }
};

TestApp& App();

// Each window test starts from a fresh run and leaves no window behind.
// The user's own data folder is an empty scratch folder, so that no pool
// of the person running the tests shows up in them.
class GuiTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // $XDG_DATA_HOME/zorvane for this test; not made until a test makes it.
    std::string UserDataDir() const { return user_home.path() + "/zorvane"; }
    const std::string& UserHome() const { return user_home.path(); }

private:
    TempDir user_home;
};

// A folder like an installed program: bin/ beside share/zorvane, with the
// zorvane-import built beside the tests in bin/.
class DataDir {
public:
    DataDir();
    std::string BinDir() const { return dir.path() + "/bin"; }
    std::string Importer() const;
    std::string ExamsDir() const { return dir.path() + "/share/zorvane/exams"; }
    std::string ImagesDir() const { return dir.path() + "/share/zorvane/images"; }
    void WriteCatalogue(const std::string& content) const;
    std::string WritePool(const std::string& entry, const std::string& content) const;
    std::string Write(const std::string& name, const std::string& content) const {
        return dir.Write(name, content);
    }
    const std::string& path() const { return dir.path(); }

private:
    TempDir dir;
};

// A small pool: three subelements, five topics, eight questions.
std::string SmallPool();
// A small pool as its publication reads in plain text, for the importer:
// "Kestrel 2030-2034", in force from 2030-07-01.
std::string PublishedKestrel();

// How many warnings the toolkit has printed so far (none where it prints none).
int GtkWarnings();

// Deletes every top-level window and lets the toolkit finish its deferred work.
void DestroyAllWindows();
void Flush();
std::vector<wxTopLevelWindow*> TopWindows();
// The top-level windows of one kind.
template <class Window> std::vector<Window*> TopWindowsOf() {
    std::vector<Window*> found;
    for (wxTopLevelWindow* window : TopWindows())
        if (auto* kind = dynamic_cast<Window*>(window))
            found.push_back(kind);
    return found;
}

// Simulated user actions: the control changes as the toolkit would change
// it, then the event goes to the handlers.
void Click(wxWindow* button);
void Toggle(wxCheckBox* box);
void Select(wxRadioButton* radio);
void Select(wxListBox* list, int index);

// Runs the dialog's own modal loop; `actions` are what the user does in it.
// Returns what ShowModal returned, or wxID_ABORT when the actions left it open.
int RunModal(wxDialog* dialog, std::function<void()> actions);
// Whether a dialog may run for real instead of being answered by a hook.
bool RealModalAllowed();

// Controls found by their text or kind below a window.
template <typename T> std::vector<T*> FindAll(wxWindow* top) {
    std::vector<T*> found;
    std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
        if (auto* t = dynamic_cast<T*>(w))
            found.push_back(t);
        for (wxWindow* child : w->GetChildren())
            walk(child);
    };
    walk(top);
    return found;
}
wxWindow* FindByLabel(wxWindow* top, const wxString& label);
template <typename T> T* FindFirst(wxWindow* top) {
    const auto all = FindAll<T>(top);
    return all.empty() ? nullptr : all.front();
}

// What a modal dialog showed, kept for the test to check.
struct Shown {
    wxString title;
    wxString message;
    wxString extended; // a message box's second, smaller text
    wxArrayString items;
    int selection = -2;
    int times = 0;
    wxString folder; // where a file dialog opened
    std::size_t icons = 0;
};

// Answers the pool dialog with the entry at index, or cancels it.
class PoolChoice : public wxExpectModalBase<PoolDialog, PoolChoice> {
public:
    PoolChoice(int a_index, int a_result, Shown* a_shown = nullptr)
        : index(a_index), result(a_result), shown(a_shown) {}

protected:
    int OnInvoked(PoolDialog* dialog) const override;

private:
    int index;
    int result;
    Shown* shown;
};

// Answers a message box and keeps its texts.
class MessageBox : public wxExpectModalBase<wxMessageDialog, MessageBox> {
public:
    explicit MessageBox(Shown* a_shown, int a_result = wxID_OK)
        : shown(a_shown), result(a_result) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override;

private:
    Shown* shown;
    int result;
};

// Answers a file dialog with a path, as if the user had chosen it.
class FileChoice : public wxExpectModalBase<wxFileDialog, FileChoice> {
public:
    explicit FileChoice(const std::string& a_path, int a_result = wxID_OK, Shown* a_shown = nullptr)
        : path(a_path), result(a_result), shown(a_shown) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override;

private:
    std::string path;
    int result;
    Shown* shown;
};

// Answers the format dialog: `choose` works its controls, then it ends with result.
class FormatChoice : public wxExpectModalBase<FormatDialog, FormatChoice> {
public:
    FormatChoice(std::function<void(FormatDialog*)> a_choose, int a_result)
        : choose(std::move(a_choose)), result(a_result) {}

protected:
    int OnInvoked(FormatDialog* dialog) const override {
        if (choose)
            choose(dialog);
        return result;
    }

private:
    std::function<void(FormatDialog*)> choose;
    int result;
};

class QuestionFrame;

// The question window on screen; fails the test unless there is exactly one.
QuestionFrame* CurrentQuestion();

// The parts of a question window, found as a user finds them.
struct QuestionView {
    explicit QuestionView(QuestionFrame* a_frame);
    wxString Title() const;
    wxString Score() const;
    wxString Text() const;
    // The mark beside choice n once judged, and the verdict line.
    wxString Mark(int n) const;
    wxString Verdict() const;
    wxCheckBox* Box(int n) const { return boxes.at(n); }
    // The text of an answer box as the pool has it, without the breaks the
    // window put in to fit it.
    static wxString ChoiceText(const wxCheckBox* box);
    // The answer box whose text is s.
    wxCheckBox* BoxFor(const std::string& s) const;
    std::vector<bool> Ticked() const;
    wxWindow* Button(const wxString& label, int which = 0) const;
    wxCheckBox* WorkList() const { return worklist; }
    wxColour RowColour(int n) const { return boxes.at(n)->GetParent()->GetBackgroundColour(); }

    QuestionFrame* frame;
    std::vector<wxStaticText*> texts;
    std::vector<wxCheckBox*> boxes;
    wxCheckBox* worklist = nullptr;
};
