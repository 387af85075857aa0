/*
 * Tests of App().StartTest, which asks for a test format in a dialog and then builds the test from
 * the small pool read in SetUp. Choose builds the scripted answer for that dialog: it picks a
 * radio button by index, unticks shuffling wherever that is allowed so that question order is
 * predictable, then runs any extra step. wxTEST_DIALOG answers each dialog in the order the code
 * opens them: the format dialog, then any file or message box. The tests check the returned flag,
 * the chosen format, the question count and the first title, and the messages shown when no test
 * can be built.
 */
#include "GuiTest.h"

#include "QuestionFrame.h"
#include "UserQuestion.h"

#include <wx/stattext.h>

namespace {

class TestStart : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        data.WritePool("Pool", SmallPool());
        App().SetPaths(data.BinDir());
        App().ReadTstFile("Pool");
    }

    // The format dialog answered with the radio button at `format` and, for
    // the formats that allow it, shuffling switched off.
    static FormatChoice Choose(int format, std::function<void(FormatDialog*)> more = nullptr) {
        return FormatChoice(
            [format, more](FormatDialog* dialog) {
                // The indexes used by these tests: 0 sample exam, 1 all questions, 2 one
                // subelement, 3 needs-work file.
                Select(FindAll<wxRadioButton>(dialog).at(format));
                auto* shuffle =
                    dynamic_cast<wxCheckBox*>(FindByLabel(dialog, L"Shuffle Questions"));
                // Shuffling starts ticked, so one toggle switches it off; where it is disabled it
                // is left alone.
                if (shuffle->IsEnabled())
                    Toggle(shuffle);
                if (more)
                    more(dialog);
            },
            wxID_OK);
    }

    static wxString FirstTitle() {
        QuestionFrame* frame = CurrentQuestion();
        // Returns an empty string when no question window is open, so a failed start fails the
        // comparison instead of crashing. The first static text of the frame is its title.
        return frame ? FindAll<wxStaticText>(frame).at(0)->GetLabelText() : wxString();
    }

    DataDir data;
};

} // namespace

TEST_F(TestStart, CancelledFormatDialogEndsTheProgram) {
    bool started = true;
    // `started` starts as true, so the test proves that StartTest returned false.
    wxTEST_DIALOG(started = App().StartTest(), FormatChoice(nullptr, wxID_CANCEL));
    EXPECT_FALSE(started);
    EXPECT_TRUE(TopWindows().empty());
}

TEST_F(TestStart, SampleExamIsOneShuffledQuestionPerTopic) {
    bool started = false;
    wxTEST_DIALOG(started = App().StartTest(), Choose(0));
    EXPECT_TRUE(started);
    EXPECT_EQ(App().format, FormatDialog::SAMPLE);
    // Five questions are drawn from the eight in the small pool.
    EXPECT_EQ(UserQuestion::total_num, 5);
    EXPECT_TRUE(FirstTitle().StartsWith(L"Question 1 of 5 ("));
}

TEST_F(TestStart, AllQuestionsInPoolOrder) {
    bool started = false;
    wxTEST_DIALOG(started = App().StartTest(), Choose(1));
    EXPECT_TRUE(started);
    EXPECT_EQ(App().format, FormatDialog::ALL);
    EXPECT_EQ(FirstTitle(), L"Question 1 of 8 (K1A01)");
    // K0B02 comes last even though its name sorts first, which shows that the pool's order is
    // kept.
    EXPECT_EQ(App().questions->back().question.name, "K0B02");
}

TEST_F(TestStart, OneSubelement) {
    bool started = false;
    wxTEST_DIALOG(started = App().StartTest(),
                  Choose(2, [](FormatDialog* dialog) { Select(FindFirst<wxListBox>(dialog), 1); }));
    EXPECT_TRUE(started);
    EXPECT_EQ(FirstTitle(), L"Question 1 of 2 (K2A01)");
}

TEST_F(TestStart, NeedsWorkListFile) {
    const std::string list = data.Write("list.txt", "K0B01\nK1A02\n");
    bool started = false;
    wxTEST_DIALOG(started = App().StartTest(),
                  Choose(3, [](FormatDialog* dialog) { Click(FindByLabel(dialog, L"...")); }),
                  FileChoice(list));
    EXPECT_TRUE(started);
    EXPECT_EQ(App().format, FormatDialog::WORK_LIST);
    EXPECT_EQ(FirstTitle(), L"Question 1 of 2 (K0B01)");
}

TEST_F(TestStart, NoQuestionsFoundEndsTheProgram) {
    // None of these names is in the small pool.
    const std::string list = data.Write("other pool.txt", "T1A01\nT1A02\n");
    Shown message;
    bool started = true;
    wxTEST_DIALOG(started = App().StartTest(),
                  Choose(3, [](FormatDialog* dialog) { Click(FindByLabel(dialog, L"...")); }),
                  FileChoice(list), MessageBox(&message));
    EXPECT_FALSE(started);
    EXPECT_EQ(message.title, L"No Questions Found");
    EXPECT_EQ(message.message, L"No Questions Found");
    EXPECT_EQ(message.extended,
              wxString::FromUTF8(list +
                                 ": no name in this needs-work file belongs to the pool "
                                 "\"Kestrel\". Choose a list saved from a test of this pool."));
    EXPECT_TRUE(TopWindows().empty());
}

TEST_F(TestStart, PoolWithoutQuestionsHasNoSampleExam) {
    data.WritePool("Empty", "a=1\nb=2030\nKestrel\nSUBELEMENT K1 - Empty - [0]\n");
    Shown refused;
    // A pool with a subelement but no questions is refused when read.
    wxTEST_DIALOG(App().ReadTstFile("Empty"), MessageBox(&refused));
    EXPECT_EQ(refused.title, L"Error Reading Test File");
    EXPECT_EQ(App().exam.name, "Kestrel"); // the pool read before stays
    // A test of no questions is still caught when it is built.
    App().Reset();
    App().exam.name = "Kestrel"; // a pool that holds no question
    Shown message;
    bool started = true;
    wxTEST_DIALOG(started = App().StartTest(), Choose(0), MessageBox(&message));
    EXPECT_FALSE(started);
    EXPECT_EQ(message.title, L"No Questions Found");
    EXPECT_EQ(message.extended, L"The pool \"Kestrel\" has no questions for this choice.");
}

TEST_F(TestStart, SampleExamCountsUnansweredQuestionsAsWrong) {
    struct Case {
        int answered; // the first questions, each answered right; the rest are skipped
        const wchar_t* verdict;
        const wchar_t* counts;
    };
    const Case cases[] = {
        {1, L"You failed with 20.0 %", L"1 of 5 right, 4 not answered"},
        {4, L"You passed with 80.0 %", L"4 of 5 right, 1 not answered"},
        {5, L"You passed with 100.0 %", L"5 of 5 right, all answered"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh application state and reads the pool again.
        GuiTest::TearDown();
        GuiTest::SetUp();
        App().ReadTstFile("Pool");
        wxTEST_DIALOG(App().StartTest(), Choose(0));
        ASSERT_EQ(UserQuestion::total_num, 5);
        for (int n = 0; n < 5; ++n) {
            QuestionView view(CurrentQuestion());
            if (n < c.answered) {
                // The box is found by the answer's text, so it is right whatever order the sample
                // drew.
                Toggle(view.BoxFor((*App().questions)[n].question.answer));
                Click(view.Button(L"Check Answer"));
            }
            // Question 5 has Get Results in place of Next.
            Click(view.Button(n == 4 ? L"Get Results" : L"Next"));
            Flush();
        }
        const auto windows = TopWindows();
        ASSERT_EQ(windows.size(), 1u);
        const auto texts = FindAll<wxStaticText>(windows[0]);
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0]->GetLabel(), c.verdict);
        EXPECT_EQ(texts[1]->GetLabel(), c.counts);
    }
}
