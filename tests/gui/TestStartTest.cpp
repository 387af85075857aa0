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
                Select(FindAll<wxRadioButton>(dialog).at(format));
                auto* shuffle =
                    dynamic_cast<wxCheckBox*>(FindByLabel(dialog, L"Shuffle Questions"));
                if (shuffle->IsEnabled())
                    Toggle(shuffle);
                if (more)
                    more(dialog);
            },
            wxID_OK);
    }

    static wxString FirstTitle() {
        QuestionFrame* frame = CurrentQuestion();
        return frame ? FindAll<wxStaticText>(frame).at(0)->GetLabelText() : wxString();
    }

    DataDir data;
};

} // namespace

TEST_F(TestStart, CancelledFormatDialogEndsTheProgram) {
    bool started = true;
    wxTEST_DIALOG(started = App().StartTest(), FormatChoice(nullptr, wxID_CANCEL));
    EXPECT_FALSE(started);
    EXPECT_TRUE(TopWindows().empty());
}

TEST_F(TestStart, SampleExamIsOneShuffledQuestionPerTopic) {
    bool started = false;
    wxTEST_DIALOG(started = App().StartTest(), Choose(0));
    EXPECT_TRUE(started);
    EXPECT_EQ(App().format, FormatDialog::SAMPLE);
    EXPECT_EQ(UserQuestion::total_num, 5);
    EXPECT_TRUE(FirstTitle().StartsWith(L"Question 1 of 5 ("));
}

TEST_F(TestStart, AllQuestionsInPoolOrder) {
    bool started = false;
    wxTEST_DIALOG(started = App().StartTest(), Choose(1));
    EXPECT_TRUE(started);
    EXPECT_EQ(App().format, FormatDialog::ALL);
    EXPECT_EQ(FirstTitle(), L"Question 1 of 8 (K1A01)");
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
    App().ReadTstFile("Empty");
    Shown message;
    bool started = true;
    wxTEST_DIALOG(started = App().StartTest(), Choose(0), MessageBox(&message));
    EXPECT_FALSE(started);
    EXPECT_EQ(message.title, L"No Questions Found");
    EXPECT_EQ(message.extended, L"The pool \"Kestrel\" has no questions for this choice.");
}
