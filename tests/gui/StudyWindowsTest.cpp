// The study history as a student meets it in the windows: answers recorded
// as they are judged, and a history that cannot be used.

#include "GuiTest.h"

#include "QuestionFrame.h"
#include "StudyHistory.h"
#include "UserQuestion.h"

#include <wx/button.h>

#include <filesystem>
#include <fstream>

namespace {

class Study : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        data.WritePool("Pool", SmallPool());
        App().SetPaths(data.BinDir());
        App().ReadTstFile("Pool");
        App().OpenHistory(UserDataDir());
        ASSERT_TRUE(App().history->Usable());
    }

    static StudyHistory::Pool Pool() { return StudyHistory::PoolOf(App().exam); }

    // A test of these questions, its first window on screen.
    static void Begin(const std::vector<std::string>& names, FormatDialog::Formats format) {
        App().SetTest(*App().exam.GetQuestionsFromList(names, false), format);
        App().ViewQuestion(false);
    }
    // Answers the question on screen right, wrong or not at (-1), and goes on.
    static void AnswerAndGoOn(int how) {
        QuestionView view(CurrentQuestion());
        const UserQuestion* shown = nullptr;
        for (const UserQuestion& uq : *App().questions)
            if (view.Title().Contains(wxString::FromUTF8("(" + uq.question.name + ")")))
                shown = &uq;
        ASSERT_NE(shown, nullptr);
        if (how >= 0) {
            for (wxCheckBox* box : view.boxes) {
                const bool right =
                    box->GetLabelText() == wxString::FromUTF8(shown->question.answer);
                if (right == (how == 1)) {
                    Toggle(box);
                    break;
                }
            }
        }
        wxWindow* next = view.Button(L"Next");
        Click(next ? next : view.Button(L"Get Results"));
        Flush();
    }

    DataDir data;
};

} // namespace

TEST_F(Study, JudgedAnswersAreRecordedAtOnce) {
    Begin({"K1A01", "K1B01", "K2A01"}, FormatDialog::ALL);
    QuestionView first(CurrentQuestion());
    Toggle(first.BoxFor("right answer"));
    Click(first.Button(L"Check Answer"));
    // Kept before the student goes on.
    EXPECT_EQ(App().history->Records(Pool()).at("K1A01").answers, 1);
    AnswerAndGoOn(-1); // already judged: Next records nothing more
    AnswerAndGoOn(0);  // wrong, judged by Next
    AnswerAndGoOn(-1); // not answered
    const QuestionRecords records = App().history->Records(Pool());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.at("K1A01").answers, 1);
    EXPECT_TRUE(records.at("K1A01").RightLastTime());
    EXPECT_FALSE(records.at("K1B01").RightLastTime());
    EXPECT_EQ(records.count("K2A01"), 0u);
}

TEST_F(Study, DamagedHistoryIsSaidOnceAndTheTestGoesOn) {
    App().Reset();
    std::filesystem::create_directories(UserDataDir());
    const std::string path = UserDataDir() + "/history.sqlite";
    const std::string garbage(8192, '\x55');
    std::ofstream(path, std::ios::binary) << garbage;
    Shown said;
    wxTEST_DIALOG(App().OpenHistory(UserDataDir()), MessageBox(&said));
    EXPECT_EQ(said.title, L"Study History");
    EXPECT_TRUE(said.message.StartsWith(
        wxString::FromUTF8("The study history " + path + " was damaged (")));
    App().ReadTstFile("Pool");
    Begin({"K1A01"}, FormatDialog::ALL);
    AnswerAndGoOn(1); // no further message
    EXPECT_EQ(App().history->Records(Pool()).size(), 1u);
    EXPECT_EQ(
        ReadWholeFile(UserDataDir() + "/history.damaged-" + PoolEdition::Today().Iso() + ".sqlite"),
        garbage);
}
