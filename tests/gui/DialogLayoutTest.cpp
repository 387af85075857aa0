// The format dialog, the Progress window and the results window measured as
// they are drawn: every
// control inside its window with the desktop's margins, none touching
// another, none smaller than it needs, the topic list showing every
// subelement of an official pool, and each window small enough for a
// 1024x768 screen. The published Extra pool is used where it is beside the
// project, a pool of the same shape elsewhere.

#include "GuiTest.h"

#include "Catalogue.h"
#include "ExamTxt.h"
#include "PoolDialog.h"
#include "ProgressWindow.h"
#include "ResultsFrame.h"
#include "StudyHistory.h"
#include "UserQuestion.h"
#include "WindowStyle.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kMargin = 12; // between a window's edge and its controls
constexpr int kRelated = 6; // at least, between any two controls
constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr int kDecorations = 80; // title bar and a desktop's top panel

// Ten subelements with names as long as the official ones.
std::string TenSubelementPool() {
    const char* names[] = {"COMMISSION RULES",
                           "OPERATING PROCEDURES",
                           "RADIO WAVE PROPAGATION",
                           "AMATEUR PRACTICES",
                           "ELECTRICAL PRINCIPLES",
                           "ELECTRONIC AND ELECTRICAL COMPONENTS",
                           "PRACTICAL CIRCUITS",
                           "SIGNALS AND EMISSIONS",
                           "ANTENNAS AND TRANSMISSION LINES",
                           "SAFETY"};
    std::string pool = "Effective=2030-07-01\nPeriod=2030\nName=Kestrel\n\n";
    for (int s = 0; s < 10; ++s) {
        const std::string digit = std::to_string((s + 1) % 10);
        pool += "SUBELEMENT K" + digit + " - " + names[s] + " - [1 Exam Question - 1 Group]\n\n";
        pool += "K" + digit + "A01 (A)\nWhich?\nA. one\nB. two\nC. three\nD. four\n~~\n\n";
    }
    return pool;
}

void Settle(wxTopLevelWindow* window) {
    window->Show(true);
    for (int i = 0; i < 20; ++i) {
        wxMilliSleep(5);
        wxYield();
    }
}

// Where a control is on the screen. Asked of the control itself, a framed box
// on GTK answers with the corner of the area inside its frame.
wxRect ScreenRect(wxWindow* window) {
    return wxRect(window->GetParent()->ClientToScreen(window->GetPosition()), window->GetSize());
}

std::string Describe(wxWindow* window) {
    const wxRect rect = ScreenRect(window);
    return wxString(window->GetClassInfo()->GetClassName()).utf8_string() + " \"" +
           window->GetLabel().utf8_string() + "\" at " + std::to_string(rect.x) + "," +
           std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
}

// Checks the children of parent against inner, the part of the screen they
// must keep to, and against each other; then the controls in a framed box
// against its frame.
void CheckChildren(wxWindow* parent, const wxRect& inner) {
    std::vector<wxWindow*> shown;
    for (wxWindow* child : parent->GetChildren())
        if (child->IsShown() && !child->IsTopLevel())
            shown.push_back(child);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        wxWindow* child = shown[i];
        const wxRect rect = ScreenRect(child);
        EXPECT_TRUE(inner.Contains(rect)) << Describe(child) << " leaves " << inner.x << ","
                                          << inner.y << " " << inner.width << "x" << inner.height;
        // Nothing is drawn smaller than it asks to be.
        if (!dynamic_cast<wxListBox*>(child) && !dynamic_cast<wxTextCtrl*>(child) &&
            !dynamic_cast<wxStaticBox*>(child)) {
            const wxSize best = child->GetBestSize();
            EXPECT_GE(rect.width, best.GetWidth()) << Describe(child);
            EXPECT_GE(rect.height, best.GetHeight()) << Describe(child);
        }
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            wxRect apart = rect;
            apart.Inflate(kRelated / 2 - 1);
            wxRect other = ScreenRect(shown[j]);
            other.Inflate(kRelated / 2 - 1);
            EXPECT_FALSE(apart.Intersects(other))
                << Describe(child) << " and " << Describe(shown[j]) << " are closer than "
                << kRelated << " px";
        }
        if (auto* box = dynamic_cast<wxStaticBox*>(child)) {
            // Clear of the frame's line and below its label.
            wxRect box_inner = rect;
            const int label = box->GetCharHeight() + kRelated;
            box_inner.y += label;
            box_inner.height -= label + kRelated;
            box_inner.x += kRelated;
            box_inner.width -= 2 * kRelated;
            CheckChildren(box, box_inner);
        }
    }
}

void CheckWindow(wxTopLevelWindow* window) {
    Settle(window);
    const wxSize size = window->GetSize();
    EXPECT_LE(size.GetWidth(), kScreenW);
    EXPECT_LE(size.GetHeight(), kScreenH - kDecorations);
    wxRect inner(window->GetClientAreaOrigin(), window->GetClientSize());
    inner.SetPosition(window->ClientToScreen(wxPoint(0, 0)));
    inner.Deflate(kMargin);
    CheckChildren(window, inner);
}

class DialogLayout : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        const std::string pools = ZORVANE_SHARED_POOLS;
        const std::string tools = pools + "/tools/to_program_format.py";
        const std::string pool = dir.path() + "/pool.txt";
        if (FileExists(tools) && std::system("python3 -c pass") == 0) {
            const std::string command = "python3 '" + tools + "' '" + pools +
                                        "/extra-2024-2028.txt' '" + pool +
                                        "' Extra 2024 2024-07-01";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        } else {
            dir.Write("pool.txt", TenSubelementPool());
        }
        exam = reader.readTxtFile(pool);
        ASSERT_EQ(exam.subelement.size(), 10u);
    }

    TempDir dir;
    ExamTxt reader;
    Exam exam;
};

} // namespace

TEST_F(DialogLayout, FormatDialog) {
    auto* dialog = new FormatDialog(&exam);
    // Laid out with the longest path the text shows, in the state that enables it.
    Select(FindAll<wxRadioButton>(dialog).at(3));
    CheckWindow(dialog);

    auto* list = FindFirst<wxListBox>(dialog);
    ASSERT_EQ(list->GetCount(), 10u);
    EXPECT_GE(list->GetCountPerPage(), 10); // every subelement without scrolling
    EXPECT_EQ(list->GetTopItem(), 0);

    wxWindow* file_button = FindByLabel(dialog, L"...");
    EXPECT_GE(file_button->GetSize().GetWidth(),
              file_button->GetTextExtent(L"...").GetWidth() + 2 * kMargin);
}

// OK and Cancel as the platform's own dialogs show them (OK first on Windows,
// last on GTK), the program's spacing apart, and the keyboard going through
// them in the order they are shown.
TEST_F(DialogLayout, OkAndCancelInThePlatformsOrder) {
    const std::string folder = dir.path() + "/";
    wxDialog* dialogs[] = {
        new FormatDialog(&exam),
        new PoolDialog(Catalogue::Read(folder, folder), {2026, 12, 17}, folder, folder, "")};
    for (wxDialog* dialog : dialogs) {
        SCOPED_TRACE(dialog->GetClassInfo()->GetClassName());
        Settle(dialog);
        wxWindow* ok = dialog->FindWindow(wxID_OK);
        wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
        ASSERT_TRUE(ok && cancel);
#ifdef __WXMSW__
        wxWindow* const shown[] = {ok, cancel};
#else
        wxWindow* const shown[] = {cancel, ok};
#endif
        EXPECT_EQ(ScreenRect(shown[1]).GetLeft() - ScreenRect(shown[0]).GetRight() - 1, kRelated);
        EXPECT_EQ(ScreenRect(shown[1]).GetTop(), ScreenRect(shown[0]).GetTop());
        const wxWindowList& children = dialog->GetChildren();
        EXPECT_EQ(children.IndexOf(shown[1]), children.IndexOf(shown[0]) + 1);
    }
}

TEST_F(DialogLayout, FormatDialogAndProgressWithAHistory) {
    // Every question answered, so that the progress line is as long as it gets.
    StudyHistory history(dir.path() + "/history.sqlite");
    const int today = PoolEdition::Today().DayNumber();
    int n = 0;
    for (const Subelement& sub : exam.subelement)
        for (const Topic& topic : sub.topic)
            for (const Question& question : topic.question) {
                ASSERT_TRUE(history.Record(StudyHistory::PoolOf(exam), question.name, n % 3 != 0,
                                           1900000000 + n, today - n % 40));
                ++n;
            }
    auto* dialog = new FormatDialog(&exam, &history);
    Select(FindAll<wxRadioButton>(dialog).at(4));
    CheckWindow(dialog);
    DestroyAllWindows();
    CheckWindow(new ProgressWindow(nullptr, exam, history, PoolEdition::Today()));
}

TEST_F(DialogLayout, SmallPoolFormatDialog) {
    Exam small = ExamTxt().readTxtFile(dir.Write("small.txt", SmallPool()));
    auto* dialog = new FormatDialog(&small);
    CheckWindow(dialog);
    EXPECT_GE(FindFirst<wxListBox>(dialog)->GetCountPerPage(), 3);
}

TEST_F(DialogLayout, ResultsWindow) {
    std::vector<UserQuestion> test;
    UserQuestion::total_num = 50;
    UserQuestion::total_answered = 48;
    UserQuestion::total_correct = 37;
    for (int i = 0; i < 11; ++i)
        UserQuestion::GetWorkList()->push_back("E" + std::to_string(i % 10) + "A0" +
                                               std::to_string(i % 7));
    CheckWindow(new ResultsFrame(test, FormatDialog::SAMPLE));
    DestroyAllWindows();

    // A test of the whole pool: a line for each of its subelements, and New Test.
    App().exam = exam;
    const auto whole = exam.GetAllQuestions(false);
    UserQuestion::total_num = static_cast<int>(whole->size());
    for (int i = 0; i < 11; ++i)
        UserQuestion::GetWorkList()->push_back(whole->at(i).question.name);
    CheckWindow(new ResultsFrame(*whole, FormatDialog::SAMPLE, &App()));
    DestroyAllWindows();

    // Without a needs-work list only the score, the counts and Done.
    CheckWindow(new ResultsFrame(test, FormatDialog::ALL));
}

// Every window takes one text size: 12 points, or the desktop's where that is
// larger (ctest runs this again with a 16-point desktop font).
TEST_F(DialogLayout, EveryWindowTakesTheDesktopsTextSize) {
    const int desktop = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize();
    const int size = WindowStyle::TextFont().GetPointSize();
    EXPECT_EQ(size, std::max(12, desktop));
    if (const char* expected = std::getenv("ZORVANE_EXPECTED_DESKTOP_FONT")) {
        EXPECT_EQ(desktop, std::atoi(expected));
    }

    const std::string folder = dir.path() + "/";
    StudyHistory history(dir.path() + "/history.sqlite");
    std::vector<UserQuestion> test;
    wxTopLevelWindow* windows[] = {
        new PoolDialog(Catalogue::Read(folder, folder), {2026, 12, 17}, folder, folder, ""),
        new FormatDialog(&exam, &history),
        new ProgressWindow(nullptr, exam, history, PoolEdition::Today()),
        new ResultsFrame(test, FormatDialog::ALL)};
    for (wxTopLevelWindow* window : windows) {
        SCOPED_TRACE(window->GetClassInfo()->GetClassName());
        EXPECT_EQ(window->GetFont().GetPointSize(), size);
    }
}
