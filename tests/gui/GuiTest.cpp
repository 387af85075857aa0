/*
 * Provides the helpers the window tests share. A TestApp starts up with only its icon, and its
 * Reset clears the pool, test, format and history between tests. A GuiTest fixture points the user
 * data folder at a scratch folder and destroys every window afterwards, and a DataDir lays out
 * files like an installed program. Simulated input first sets a control's state and then sends
 * that control's event to the handlers. wxTEST_DIALOG hooks answer modal dialogs and record what
 * each one showed into a Shown, while RunModal and RealModalAllowed share one flag so that a
 * dialog runs its own loop only when a test asked for that.
 */
#include "GuiTest.h"

#include "DataFolders.h"
#include "FileChooser.h"
#include "IconResource.h"
#include "PlatformFiles.h"
#include "QuestionFrame.h"
#include "UserQuestion.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <cstdlib>
#include <filesystem>

TestApp& App() {
    // The cast is only valid when the test binary's application object is a TestApp.
    return static_cast<TestApp&>(*wxTheApp);
}

bool TestApp::OnInit() {
    icon = IconResource::Load("zorvane_icon");
    return true;
}

void TestApp::Reset() {
    // Restores what a fresh run starts with; sample is the format the dialog opens on.
    exam = Exam();
    questions.reset();
    format = FormatDialog::SAMPLE;
    history.reset();
    ResetTest();
}

void TestApp::SetTest(std::vector<UserQuestion> test, FormatDialog::Formats test_format) {
    questions = std::make_unique<std::vector<UserQuestion>>(std::move(test));
    format = test_format;
    // The count is read from the stored vector after the move; a test of 3 questions sets
    // total_num to 3 for every UserQuestion.
    UserQuestion::total_num = static_cast<int>(questions->size());
}

void GuiTest::SetUp() {
#ifdef _WIN32
    // The scratch folder replaces whatever the environment of the person running the tests held,
    // on both platforms (setenv's third argument 1 overwrites an existing value).
    _putenv_s("APPDATA", user_home.path().c_str());
#else
    setenv("XDG_DATA_HOME", user_home.path().c_str(), 1);
#endif
    App().Reset();
    FileChooser::Forget();
}

void GuiTest::TearDown() {
    // Every window is destroyed before the application state is cleared.
    DestroyAllWindows();
    App().Reset();
}

DataDir::DataDir() {
    // create_directories makes any missing parents and leaves existing folders as they are.
    std::filesystem::create_directories(BinDir());
    std::filesystem::create_directories(ExamsDir());
    std::filesystem::create_directories(ImagesDir());
    // For the tests that import; where no link can be made (Windows), none does.
    std::error_code error;
    // The error_code overload reports a failure instead of throwing, so a test run goes on without
    // the link.
    std::filesystem::create_symlink(
        PlatformFiles::Path(DataFolders::Importer(DataFolders::ExecutableDir())),
        PlatformFiles::Path(Importer()), error);
}

std::string DataDir::Importer() const {
    return DataFolders::Importer(BinDir());
}

void DataDir::WriteCatalogue(const std::string& content) const {
    dir.Write("share/zorvane/exams/exams", content);
}

std::string DataDir::WritePool(const std::string& entry, const std::string& content) const {
    // An entry of "k" writes share/zorvane/exams/k.txt and returns the path that was written.
    return dir.Write("share/zorvane/exams/" + entry + ".txt", content);
}

// Subelements appear in the order K1, K2, K0, which is also the order of the format dialog's topic
// list; K1 has three questions and K0 has three, split over groups A and B.
std::string SmallPool() {
    return "Effective=2030-07-01\nPeriod=2030\nName=Kestrel\n\n"
           "SUBELEMENT K1 - Station Lore - [2 Exam Questions - 2 Groups]\n\n"
           "K1A Group title\n\n"
           "K1A01 (A)\nWhich is right?\nA. right answer\nB. wrong one\nC. wrong two\n"
           "D. wrong three\n~~\n\n"
           "K1A02 (B)\nWhat does Figure K1 show,\non two lines?\nA. a resistor\nB. R & D\n"
           "C. 3\xE2\x80\x93"
           "30 MHz\nD. 90\xC2\xB0 phase\n~~\n\n"
           "K1B01 (C)\nThird?\nA. wrong one\nB. wrong two\nC. right answer\nD. wrong three\n~~\n\n"
           "SUBELEMENT K2 - Rules - [1 Exam Question - 1 Group]\n\n"
           "K2A01 (D)\nFourth?\nA. wrong one\nB. wrong two\nC. wrong three\nD. right answer\n~~\n\n"
           "K2A02 (A)\nFifth, see Figure K2-1.\nA. right answer\nB. wrong one\nC. wrong two\n"
           "D. wrong three\n~~\n\n"
           "SUBELEMENT K0 - Safety - [2 Exam Questions - 2 Groups]\n\n"
           "K0A01 (B)\nSixth?\nA. wrong one\nB. right answer\nC. wrong two\nD. wrong three\n~~\n\n"
           "K0B01 (C)\nSeventh?\nA. wrong one\nB. wrong two\nC. right answer\nD. wrong "
           "three\n~~\n\n"
           "K0B02 (D)\nEighth?\nA. wrong one\nB. wrong two\nC. wrong three\n"
           "D- All of these choices are right answer\n~~\n";
}

// Ends with the closing marker line the importer reads up to.
std::string PublishedKestrel() {
    return "2030-2034 Kestrel Class Question Pool\n"
           "Effective 7/01/2030 \xE2\x80\x93 6/30/2034\n"
           "SUBELEMENT K1 \xE2\x80\x93 STATION LORE \xE2\x80\x93 [1 Exam Question \xE2\x80\x93 "
           "1 Group]\n"
           "K1A \xE2\x80\x93 Station habits\n"
           "K1A01 (B)\nWhat is a kestrel?\nA. A fish\nB. A falcon\nC. A radio\nD. A river\n~~\n"
           "K1A02 (A)\nWhat does a kestrel eat?\nA. Mice\nB. Stones\nC. Radios\nD. Rivers\n~~\n"
           "~~~end of question pool text~~~\n";
}

std::vector<wxTopLevelWindow*> TopWindows() {
    std::vector<wxTopLevelWindow*> windows;
    // Destroy only queues a top-level window for deletion at idle time, so windows already in
    // wxPendingDelete are skipped.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* tlw = dynamic_cast<wxTopLevelWindow*>(w); tlw && !wxPendingDelete.Member(tlw))
            windows.push_back(tlw);
    return windows;
}

void Flush() {
    // Each idle pass deletes pending windows and runs idle handlers; later passes pick up work
    // queued by earlier ones.
    for (int i = 0; i < 3; ++i)
        wxTheApp->ProcessIdle();
}

void DestroyAllWindows() {
    for (wxTopLevelWindow* window : TopWindows())
        window->Destroy();
    Flush();
}

namespace {
bool g_real_modal = false;
}

bool RealModalAllowed() {
    return g_real_modal;
}

int RunModal(wxDialog* dialog, std::function<void()> actions) {
    // The flag is set before ShowModal so the dialog itself may run; the queued call clears it
    // once the loop is running, so any dialog the actions open is answered by a hook.
    g_real_modal = true;
    wxTheApp->CallAfter([dialog, actions] {
        g_real_modal = false;
        actions();
        // Never leave a test waiting on a dialog that the actions did not end.
        if (dialog->IsModal())
            dialog->EndModal(wxID_ABORT);
    });
    return dialog->ShowModal();
}

void Click(wxWindow* button) {
    // A failed ASSERT in a void helper returns from the helper only; the test goes on with the
    // failure recorded.
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsEnabled()) << "clicking a disabled control";
    // A command event propagates to the parents, so handlers bound on the dialog see the click as
    // well.
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->HandleWindowEvent(event);
}

void Toggle(wxCheckBox* box) {
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsEnabled()) << "clicking a disabled check box";
    // The value is flipped before the event, so a handler that reads GetValue sees the new state.
    box->SetValue(!box->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(box->GetValue() ? 1 : 0);
    box->HandleWindowEvent(event);
}

// Unlike Click and Toggle, this helper does not check whether the radio is enabled.
void Select(wxRadioButton* radio) {
    ASSERT_NE(radio, nullptr);
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
    event.SetEventObject(radio);
    event.SetInt(1);
    radio->HandleWindowEvent(event);
}

void Select(wxListBox* list, int index) {
    ASSERT_NE(list, nullptr);
    // SetSelection sends no event of its own, so one carrying the index is sent by hand.
    list->SetSelection(index);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(index);
    list->HandleWindowEvent(event);
}

wxWindow* FindByLabel(wxWindow* top, const wxString& label) {
    // FindAll includes top itself, which is skipped. Labels match with or without mnemonics, so
    // "&OK" matches "OK", and the first match in depth-first order wins.
    for (wxWindow* w : FindAll<wxWindow>(top))
        if (w != top &&
            (w->GetLabel() == label || wxControl::RemoveMnemonics(w->GetLabel()) == label))
            return w;
    return nullptr;
}

int PoolChoice::OnInvoked(PoolDialog* dialog) const {
    if (shown) {
        ++shown->times;
        shown->title = dialog->GetTitle();
        shown->icons = dialog->GetIcons().GetIconCount();
        if (wxListBox* list = FindFirst<wxListBox>(dialog)) {
            shown->items = list->GetStrings();
            shown->selection = list->GetSelection();
        }
    }
    // A negative index leaves the list's selection untouched.
    if (index >= 0)
        dialog->SetSelection(index);
    return result;
}

int MessageBox::OnInvoked(wxMessageDialog* dialog) const {
    if (shown) {
        ++shown->times;
        shown->title = dialog->GetTitle();
        shown->message = dialog->GetMessage();
        shown->extended = dialog->GetExtendedMessage();
    }
    return result;
}

int FileChoice::OnInvoked(wxFileDialog* dialog) const {
    if (shown) {
        ++shown->times;
        shown->message = dialog->GetMessage();
        // The wildcard goes into title because Shown has no field of its own for it.
        shown->title = dialog->GetWildcard();
        shown->folder = dialog->GetDirectory();
    }
    dialog->SetPath(wxString::FromUTF8(path));
    // The native dialog reports the chosen path only once its own events ran.
    for (int i = 0; result == wxID_OK && i < 200 && dialog->GetPath().empty(); ++i) {
        wxMilliSleep(5);
        wxYield();
    }
    return result;
}

QuestionFrame* CurrentQuestion() {
    std::vector<QuestionFrame*> frames;
    for (wxTopLevelWindow* window : TopWindows())
        if (auto* frame = dynamic_cast<QuestionFrame*>(window))
            frames.push_back(frame);
    EXPECT_EQ(frames.size(), 1u) << "question windows on screen";
    // With more than one frame the test has already failed above, and the last frame is returned.
    return frames.empty() ? nullptr : frames.back();
}

QuestionView::QuestionView(QuestionFrame* a_frame) : frame(a_frame) {
    texts = FindAll<wxStaticText>(frame);
    boxes = FindAll<wxCheckBox>(frame);
    // Title, score, question, the four choices' marks, the verdict.
    EXPECT_EQ(texts.size(), 8u);
    EXPECT_EQ(boxes.size(), 5u);
    // The work-list box is the last check box found; once it is popped, the four answer boxes
    // remain.
    worklist = boxes.back();
    boxes.pop_back();
}

wxString QuestionView::Title() const {
    return texts.at(0)->GetLabelText();
}
wxString QuestionView::Score() const {
    return texts.at(1)->GetLabelText();
}
wxString QuestionView::Text() const {
    return texts.at(2)->GetLabelText();
}
wxString QuestionView::Mark(int n) const {
    // Choices 0 to 3 map to texts 3 to 6, so Mark(2) reads texts[5]; at() throws for an n out of
    // range.
    return texts.at(3 + n)->GetLabelText();
}
wxString QuestionView::Verdict() const {
    return texts.at(7)->GetLabelText();
}

wxString QuestionView::ChoiceText(const wxCheckBox* box) {
    wxString text = box->GetLabelText();
    text.Replace(L"\n", L" ");
    return text;
}

wxCheckBox* QuestionView::BoxFor(const std::string& s) const {
    for (wxCheckBox* box : boxes)
        if (ChoiceText(box) == wxString::FromUTF8(s))
            return box;
    // The failure is non-fatal, so callers must cope with the null result.
    ADD_FAILURE() << "no answer box reads " << s;
    return nullptr;
}

std::vector<bool> QuestionView::Ticked() const {
    std::vector<bool> ticked;
    for (wxCheckBox* box : boxes)
        ticked.push_back(box->GetValue());
    return ticked;
}

wxWindow* QuestionView::Button(const wxString& label, int which) const {
    int seen = 0;
    for (wxButton* button : FindAll<wxButton>(frame))
        if (button->GetLabelText() == label && seen++ == which)
            return button;
    return nullptr;
}
