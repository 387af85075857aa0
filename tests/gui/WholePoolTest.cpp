// A whole test of the largest published pool, taken as a user takes it: every
// question shown, answered and checked, its figure opened where it has one,
// then the results and the saved needs-work list. It is also the run that the
// sanitizer build and valgrind watch. Skipped where the published pools are
// not beside the project.

#include "GuiTest.h"

#include "FigureWindow.h"
#include "QuestionFrame.h"
#include "ResultsFrame.h"
#include "UserQuestion.h"

#include <wx/display.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <sstream>

namespace {

// The background expected on the right answer's row after Check Answer.
const wxColour kAquamarine(112, 219, 147);

class WholePool : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        const std::string pools = ZORVANE_SHARED_POOLS;
        const std::string tools = pools + "/tools/to_program_format.py";
        // Without the conversion tool or python3 the test is skipped, not failed.
        if (!FileExists(tools))
            GTEST_SKIP() << "the published pools are not beside the project";
        if (std::system("python3 -c pass") != 0)
            GTEST_SKIP() << "python3 is needed to convert the published pools";
        const std::string command = "python3 '" + tools + "' '" + pools +
                                    "/extra-2024-2028.txt' '" + data.ExamsDir() +
                                    "/Extra.txt' Extra 2024 2024-07-01";
        // A nonzero exit fails the test and prints the command.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        for (const auto& figure :
             std::filesystem::directory_iterator(pools + "/figures/extra-2024-2028"))
            if (figure.path().extension() == ".png")
                std::filesystem::copy_file(figure.path(), data.ImagesDir() + "/2024-" +
                                                              figure.path().filename().string());
        // The catalogue lists only this pool, so choice 0 in LoadPool picks it.
        data.WriteCatalogue("Extra\n");
        App().SetPaths(data.BinDir());
    }

    // Collects the figure windows among the open top windows.
    static std::vector<FigureWindow*> Figures() {
        std::vector<FigureWindow*> figures;
        for (wxTopLevelWindow* window : TopWindows())
            if (auto* figure = dynamic_cast<FigureWindow*>(window))
                figures.push_back(figure);
        return figures;
    }

    DataDir data;
    // Where the needs-work list is saved.
    TempDir saved;
};

// Formats a score as the windows show it, with one decimal. Example: 2 of 3 gives "66.7 %".
// Callers always pass an `answered` of at least 1.
std::string Percent(int correct, int answered) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << 100.0 * correct / answered << " %";
    return text.str();
}

} // namespace

TEST_F(WholePool, EveryQuestionAnsweredCheckedAndTheListSaved) {
    bool loaded = false;
    wxTEST_DIALOG(loaded = App().LoadPool(), PoolChoice(0, wxID_OK));
    ASSERT_TRUE(loaded);
    const int total = App().exam.question_num;
    ASSERT_EQ(total, 599);

    // All questions, in the pool's order.
    bool started = false;
    wxTEST_DIALOG(started = App().StartTest(), FormatChoice(
                                                   [](FormatDialog* dialog) {
                                                       // Radio 1 is all questions; shuffling is switched
                                                       // off so that the n-th record matches question n in
                                                       // the pool.
                                                       Select(FindAll<wxRadioButton>(dialog).at(1));
                                                       Toggle(dynamic_cast<wxCheckBox*>(FindByLabel(
                                                           dialog, L"Shuffle Questions")));
                                                   },
                                                   wxID_OK));
    ASSERT_TRUE(started);

    // Every third answer wrong, the others right.
    int right = 0;
    std::vector<std::string> wrong;
    std::size_t figures = 0;
    for (int n = 1; n <= total; ++n) {
        QuestionView view(CurrentQuestion());
        const UserQuestion& record = App().questions->at(n - 1);
        const Question& question = record.question;
        ASSERT_EQ(view.Title(),
                  wxString::FromUTF8("Question " + std::to_string(n) + " of " +
                                     std::to_string(total) + " (" + question.name + ")"));
        const auto answer =
            std::find(question.choice.begin(), question.choice.end(), question.answer);
        ASSERT_NE(answer, question.choice.end()) << question.name;
        // Index of the right box. A wrong answer takes the next box round: with the right box at
        // 3, box 0 is ticked.
        const int correct_box = static_cast<int>(answer - question.choice.begin());
        // Every multiple of 3 is answered wrongly: 199 of the 599 questions, leaving 400 right, or
        // 66.8 %.
        const bool answer_right = n % 3 != 0;
        Toggle(view.Box(answer_right ? correct_box : (correct_box + 1) % 4));
        Click(view.Button(L"Check Answer"));
        EXPECT_EQ(record.correct, answer_right) << question.name;
        // The right row is marked whether or not the ticked choice was right.
        EXPECT_EQ(view.RowColour(correct_box), kAquamarine) << question.name;
        if (answer_right)
            ++right;
        else
            wrong.push_back(question.name);
        // The running score after n questions; at n = 3 it is 2 of 3, so 66.7 %.
        EXPECT_EQ(view.Score(), wxString::FromUTF8(Percent(right, n))) << question.name;

        if (!question.figure.empty()) {
            // The GTK warning count before and after opening the figure must match, so opening it
            // logs none.
            const int warnings = GtkWarnings();
            Click(view.Button(L"View Diagram"));
            Flush();
            const auto shown = Figures();
            ASSERT_EQ(shown.size(), 1u) << question.name;
            EXPECT_EQ(shown[0]->GetTitle(), wxString::FromUTF8(question.figure));
            EXPECT_TRUE(shown[0]->GetDrawing().IsOk()) << question.figure;
            EXPECT_EQ(GtkWarnings(), warnings) << question.figure;
            // Closes the figure, so that the next question's check finds only its own window.
            shown[0]->Destroy();
            ++figures;
        }

        wxWindow* next = view.Button(L"Next");
        Click(next ? next : view.Button(L"Get Results"));
        Flush();
    }
    EXPECT_GT(figures, 10u);

    const auto windows = TopWindows();
    ASSERT_EQ(windows.size(), 1u);
    auto* results = dynamic_cast<ResultsFrame*>(windows[0]);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(FindAll<wxStaticText>(results).at(0)->GetLabel(),
              wxString::FromUTF8("Final Score is " + Percent(right, total)));
    std::sort(wrong.begin(), wrong.end());
    wxArrayString listed = FindFirst<wxListBox>(results)->GetStrings();
    // One entry for each wrong answer; every question was answered, so none is listed for being
    // skipped.
    ASSERT_EQ(listed.size(), wrong.size());

    const std::string file = saved.path() + "/needs work.txt";
    // The Save button opens a file dialog, which is answered with this path.
    wxTEST_DIALOG(Click(FindByLabel(results, L"Save Needs-Work List")), FileChoice(file));
    std::string expected;
    for (const std::string& name : wrong)
        expected += name + "\n";
    // The file holds the names in sorted order, one per line, each ending in a newline.
    EXPECT_EQ(ReadWholeFile(file), expected);

    // The saved list makes the next test: the same questions, in its order.
    const auto again = App().ReadWorkListFile(file, false);
    ASSERT_EQ(again->size(), wrong.size());
    for (std::size_t i = 0; i < wrong.size(); ++i)
        EXPECT_EQ((*again)[i].question.name, wrong[i]);
}

// A sample exam as a student steps through it: every window inside the
// screen, and the bottom Next button where the pointer left it.
TEST_F(WholePool, SampleExamWindowsStayOnScreenAndStill) {
    bool loaded = false;
    wxTEST_DIALOG(loaded = App().LoadPool(), PoolChoice(0, wxID_OK));
    ASSERT_TRUE(loaded);
    bool started = false;
    wxTEST_DIALOG(
        started = App().StartTest(),
        FormatChoice([](FormatDialog* dialog) { Select(FindAll<wxRadioButton>(dialog).at(0)); },
                     wxID_OK));
    ASSERT_TRUE(started);
    const int total = UserQuestion::total_num;
    // The sample exam of this pool has 50 questions.
    ASSERT_EQ(total, 50);

    int moved = 0;
    wxPoint last;
    for (int n = 1; n <= total; ++n) {
        QuestionView view(CurrentQuestion());
        // The client area of the display that holds the frame, so the frame must fit inside it.
        const wxRect area = wxDisplay(view.frame).GetClientArea();
        EXPECT_TRUE(area.Contains(view.frame->GetRect())) << n;
        // Wider than the text at a reading width, never the whole screen.
        EXPECT_LT(view.frame->GetSize().x, area.width * 3 / 4) << n;
        // The bottom row's Next, or on the last question its Get Results.
        wxWindow* next = view.Button(L"Next", 1);
        if (!next)
            next = view.Button(L"Get Results", 1);
        ASSERT_NE(next, nullptr);
        const wxPoint at = next->GetScreenPosition();
        // Step 1 has no earlier position to compare with, and the last step shows Get Results, so
        // only the steps in between are counted.
        if (n > 1 && n < total && at != last)
            ++moved;
        last = at;
        // Any box is ticked, so that Next has a choice to judge; whether it is right does not
        // matter here.
        Toggle(view.Box(n % 4));
        Click(next);
        Flush();
    }
    // The window's size is settled when the test starts.
    EXPECT_EQ(moved, 0) << "of " << total - 2 << " steps";
}
