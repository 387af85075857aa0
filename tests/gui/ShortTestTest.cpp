// A short test taken as a student takes it, on the data that ships with the
// program: the one run of the windows the Windows build is checked with too.

#include "GuiTest.h"

#include "QuestionFrame.h"
#include "ResultsFrame.h"
#include "UserQuestion.h"

using ShortTest = GuiTest;

TEST_F(ShortTest, SampleExamFromThePoolDialogToTheResults) {
    Shown pools;
    bool started = false;
    wxTEST_DIALOG(started = App().Main::OnInit(), PoolChoice(-1, wxID_OK, &pools),
                  FormatChoice(nullptr, wxID_OK));
    ASSERT_TRUE(started);
    ASSERT_FALSE(pools.items.empty());
    EXPECT_TRUE(pools.items[0].StartsWith(L"Technician 2026-2030")) << pools.items[0];
    EXPECT_EQ(pools.selection, 0);
    EXPECT_EQ(App().format, FormatDialog::SAMPLE);
    const int total = UserQuestion::total_num;
    EXPECT_EQ(total, 35); // one question of each of the 35 groups

    // The first question answered right and checked.
    QuestionView first(CurrentQuestion());
    ASSERT_NE(first.frame, nullptr);
    EXPECT_EQ(first.Title().BeforeFirst(L'('), wxString::Format(L"Question 1 of %d ", total));
    Toggle(first.BoxFor(App().questions->at(0).question.answer));
    Click(first.Button(L"Check Answer"));
    EXPECT_EQ(first.Score(), L"100.0 %");

    // The second answered wrong, judged by Next; the rest passed by.
    Click(first.Button(L"Next"));
    Flush();
    QuestionView second(CurrentQuestion());
    ASSERT_NE(second.frame, nullptr);
    for (wxCheckBox* box : second.boxes) {
        if (QuestionView::ChoiceText(box) !=
            wxString::FromUTF8(App().questions->at(1).question.answer)) {
            Toggle(box);
            break;
        }
    }
    for (int i = 2; i <= total; ++i) {
        QuestionView view(CurrentQuestion());
        ASSERT_NE(view.frame, nullptr);
        wxWindow* next = view.Button(i < total ? L"Next" : L"Get Results");
        ASSERT_NE(next, nullptr) << "question " << i;
        Click(next);
        Flush();
    }
    EXPECT_EQ(UserQuestion::total_answered, 2);
    EXPECT_EQ(UserQuestion::total_correct, 1);

    const auto windows = TopWindows();
    ASSERT_EQ(windows.size(), 1u);
    auto* results = dynamic_cast<ResultsFrame*>(windows[0]);
    ASSERT_NE(results, nullptr);
    // A sample exam is scored out of all its questions, answered or not.
    EXPECT_EQ(FindAll<wxStaticText>(results).at(0)->GetLabel(),
              wxString::Format(L"You failed with %.1f %%", 100.0 / total));
    // The wrong answer and the questions passed by, which count as wrong, are
    // on the needs-work list the window shows.
    auto* list = FindFirst<wxListBox>(results);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), static_cast<unsigned>(total - 1));
    for (int i = 1; i < total; ++i)
        EXPECT_NE(list->FindString(wxString::FromUTF8(App().questions->at(i).question.name)),
                  wxNOT_FOUND);
}

TEST_F(ShortTest, NeedsWorkListIsSavedAndReadUnderANameBeyondAscii) {
    DataDir data;
    data.WritePool("Pool", SmallPool());
    App().SetPaths(data.BinDir());
    App().ReadTstFile("Pool");
    // German, Greek and Japanese in one name, in UTF-8.
    const std::string path = data.path() + "/\xC3\x9C"
                                           "bung \xCE\xA9 \xE8\xA9\xA6.txt";
    EXPECT_EQ(ResultsFrame::WriteWorkListFile(path, {"K1A01", "K2A02"}), "");
    EXPECT_EQ(ResultsFrame::WriteWorkListFile(path, {"K1B01"}), "");
    EXPECT_EQ(ReadWholeFile(path), "K1B01\n");
    const auto test = App().ReadWorkListFile(path, false);
    ASSERT_EQ(test->size(), 1u);
    EXPECT_EQ(test->at(0).question.name, "K1B01");
}
