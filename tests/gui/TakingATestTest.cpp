/*
 * GUI tests that take a test through the question and results windows, driven by a fixture that
 * writes the small pool, reads it, builds a test of the named questions in the given order and
 * shows the first one. Each check reads the window that is open at that moment, through
 * QuestionView, and the per-question records in App().questions. Clicks go through Next and
 * Previous, which flush pending events so that the next window exists before a test looks for it.
 * The UserQuestion statics (totals, work list, window position) are checked as well, since they
 * carry the state of the test between windows.
 */
#include "GuiTest.h"

#include "ExamTxt.h"
#include "FigureWindow.h"
#include "QuestionFrame.h"
#include "ResultsFrame.h"
#include "UserQuestion.h"

#include <cerrno>
#include <cstring>

namespace {

// The background the tests expect on the row of the right answer once a question is judged; every
// other row must show something else.
const wxColour kAquamarine(112, 219, 147);

// A test of chosen questions of the small pool, in the given order.
class TakingATest : public GuiTest {
protected:
    // The order matters: the pool file must exist and the paths must point at it before
    // ReadTstFile, and SetTest needs the questions that read produced.
    void Begin(const std::vector<std::string>& names,
               FormatDialog::Formats format = FormatDialog::ALL) {
        data.WritePool("Pool", SmallPool());
        App().SetPaths(data.BinDir());
        App().ReadTstFile("Pool");
        App().SetTest(*App().exam.GetQuestionsFromList(names, false), format);
        // The same call that later tests use to show the current question again after changing its
        // record.
        App().ViewQuestion(false);
    }

    // `number` counts from 1, as the titles do; at() throws for 0 or for a number past the last
    // question.
    UserQuestion& Record(int number) { return App().questions->at(number - 1); }

    // Built anew on each call, so a view taken before Next still refers to the old frame; the
    // tests take a fresh View() after each step.
    QuestionView View() { return QuestionView(CurrentQuestion()); }

    // Next or Previous, as clicked on the current window.
    void Next(int which = 0) {
        QuestionView view = View();
        wxWindow* next = view.Button(L"Next", which);
        // The last question has no Next button, only Get Results. `which` picks the top row (0) or
        // the bottom row (1) of buttons.
        Click(next ? next : view.Button(L"Get Results", which));
        // Processes the pending events so that the next question or the results window is open
        // when the caller looks for it.
        Flush();
    }
    void Previous() {
        Click(View().Button(L"Previous"));
        Flush();
    }

    // Holds the pool file written by Begin, for the life of the fixture.
    DataDir data;
};

} // namespace

TEST_F(TakingATest, RightWrongAndUnansweredQuestions) {
    Begin({"K1A01", "K1B01", "K2A01"});
    QuestionView first = View();
    EXPECT_EQ(first.frame->GetTitle(), L"Kestrel \u2014 Question 1 of 3 (K1A01)");
    EXPECT_EQ(first.Title(), L"Question 1 of 3 (K1A01)");
    EXPECT_EQ(first.Score(), L"0.0 %");
    EXPECT_EQ(first.Text(), L"Which is right?");
    // Previous appears in both button rows, and both are disabled on question 1.
    EXPECT_FALSE(first.Button(L"Previous", 0)->IsEnabled());
    EXPECT_FALSE(first.Button(L"Previous", 1)->IsEnabled());
    // Stays disabled until a box is ticked.
    EXPECT_FALSE(first.Button(L"Check Answer")->IsEnabled());
    // K1A01 has no figure, so the button is not created at all.
    EXPECT_EQ(first.Button(L"View Diagram"), nullptr);

    // Right, with Check Answer.
    Toggle(first.BoxFor("right answer"));
    EXPECT_TRUE(first.Button(L"Check Answer")->IsEnabled());
    Click(first.Button(L"Check Answer"));
    EXPECT_EQ(first.Score(), L"100.0 %");
    EXPECT_FALSE(first.Button(L"Check Answer")->IsEnabled());
    // The colour is set on the checkbox's parent, which is the whole row of the answer.
    EXPECT_EQ(first.BoxFor("right answer")->GetParent()->GetBackgroundColour(), kAquamarine);
    EXPECT_NE(first.BoxFor("wrong one")->GetParent()->GetBackgroundColour(), kAquamarine);
    EXPECT_TRUE(Record(1).answered);
    EXPECT_TRUE(Record(1).correct);
    // A right answer leaves the needs-work box unticked.
    EXPECT_FALSE(first.WorkList()->GetValue());

    // Wrong, judged by Next.
    Next();
    QuestionView second = View();
    EXPECT_EQ(second.Title(), L"Question 2 of 3 (K1B01)");
    EXPECT_TRUE(second.Button(L"Previous")->IsEnabled());
    EXPECT_EQ(second.Score(), L"100.0 %");
    Toggle(second.BoxFor("wrong one"));
    // Moving on judges the pending wrong choice, which puts the question on the work list.
    Next(1); // the bottom row's Next
    EXPECT_TRUE(Record(2).answered);
    EXPECT_FALSE(Record(2).correct);
    EXPECT_TRUE(Record(2).add_to_worklist);
    EXPECT_EQ(*UserQuestion::GetWorkList(), std::vector<std::string>{"K1B01"});

    // Not answered at all: the last question leads to the results.
    QuestionView third = View();
    EXPECT_EQ(third.Title(), L"Question 3 of 3 (K2A01)");
    // Question 3 shows the score so far: 1 right of 2 answered gives 50.0 %.
    EXPECT_EQ(third.Score(), L"50.0 %");
    EXPECT_NE(third.Button(L"Get Results", 0), nullptr);
    EXPECT_NE(third.Button(L"Get Results", 1), nullptr);
    EXPECT_EQ(third.Button(L"Next"), nullptr);
    Next();
    EXPECT_FALSE(Record(3).answered);
    // The unanswered third question is left out of both totals, so the final score stays 1 of 2,
    // not 1 of 3.
    EXPECT_EQ(UserQuestion::total_answered, 2);
    EXPECT_EQ(UserQuestion::total_correct, 1);

    const auto windows = TopWindows();
    // Get Results closes the question frame, leaving the results window as the only top window.
    ASSERT_EQ(windows.size(), 1u);
    auto* results = dynamic_cast<ResultsFrame*>(windows[0]);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(FindAll<wxStaticText>(results).at(0)->GetLabel(), L"Final Score is 50.0 %");
}

TEST_F(TakingATest, PreviousShowsTheRecordAsItWasLeft) {
    Begin({"K1A01", "K1B01", "K2A01"});
    Toggle(View().BoxFor("wrong two"));
    Click(View().Button(L"Check Answer"));
    Next();
    Previous();
    QuestionView again = View();
    EXPECT_EQ(again.Title(), L"Question 1 of 3 (K1A01)");
    // The wrong answer was judged, so the score is 0 of 1. The right row is still marked even
    // though it was not chosen, and the needs-work box is ticked.
    EXPECT_EQ(again.Score(), L"0.0 %");
    EXPECT_TRUE(again.BoxFor("wrong two")->GetValue());
    const std::vector<bool> ticked = again.Ticked();
    // Only the chosen box is ticked when the record is shown again.
    EXPECT_EQ(std::count(ticked.begin(), ticked.end(), true), 1);
    EXPECT_EQ(again.BoxFor("right answer")->GetParent()->GetBackgroundColour(), kAquamarine);
    EXPECT_FALSE(again.Button(L"Check Answer")->IsEnabled());
    EXPECT_TRUE(again.WorkList()->GetValue());

    // Going back from the first question shows it again.
    App().ViewQuestion(false);
    Flush();
    EXPECT_EQ(View().Title(), L"Question 1 of 3 (K1A01)");

    // Previous never judges.
    Next();
    Toggle(View().BoxFor("right answer"));
    Previous();
    // A box ticked and then left by Previous is not judged, so total_answered stays at the 1 from
    // question 1.
    EXPECT_FALSE(Record(2).answered);
    EXPECT_EQ(UserQuestion::total_answered, 1);
}

TEST_F(TakingATest, PendingChoiceIsShownAgainAndJudgedByNext) {
    Begin({"K1A01", "K1B01"});
    Next();
    Toggle(View().BoxFor("right answer"));
    Previous();
    Next();
    QuestionView back = View();
    // The unjudged choice is kept in the record and ticked again when the question comes back.
    // Check Answer is still enabled because nothing was judged yet.
    EXPECT_TRUE(back.BoxFor("right answer")->GetValue());
    EXPECT_TRUE(back.Button(L"Check Answer")->IsEnabled());
    Next(); // Get Results judges what is shown
    EXPECT_TRUE(Record(2).answered);
    EXPECT_TRUE(Record(2).correct);
    // Question 1 was never answered, so the only correct answer counted is question 2's.
    EXPECT_EQ(UserQuestion::total_correct, 1);
}

TEST_F(TakingATest, AnswerBoxesActAsOneChoice) {
    Begin({"K1A01"});
    QuestionView view = View();
    EXPECT_EQ(view.Title(), L"Question 1 of 1 (K1A01)");
    EXPECT_FALSE(view.Button(L"Previous", 1)->IsEnabled());
    EXPECT_NE(view.Button(L"Get Results", 1), nullptr);

    Toggle(view.Box(1));
    Toggle(view.Box(3));
    // The boxes behave like radio buttons: ticking box 3 unticks box 1. users_answer keeps the
    // 0-based index of the ticked box.
    EXPECT_EQ(view.Ticked(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(Record(1).users_answer, 3);
    Toggle(view.Box(3)); // clicking the ticked box leaves it ticked
    EXPECT_EQ(view.Ticked(), (std::vector<bool>{false, false, false, true}));

    // Once judged, clicks are undone.
    Click(view.Button(L"Check Answer"));
    for (int n = 0; n < 4; ++n)
        Toggle(view.Box(n));
    // After judging, each click is reverted, so the judged choice stays. total_answered also stays
    // at 1, which shows that no second judgement took place.
    EXPECT_EQ(view.Ticked(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(Record(1).users_answer, 3);
    EXPECT_EQ(UserQuestion::total_answered, 1);
}

TEST_F(TakingATest, NeedsWorkBoxBothWays) {
    Begin({"K1A01", "K1B01"});
    QuestionView view = View();
    // Each tick or untick adds or removes the question's name from the shared work list at once.
    Toggle(view.WorkList());
    EXPECT_TRUE(Record(1).add_to_worklist);
    EXPECT_EQ(*UserQuestion::GetWorkList(), std::vector<std::string>{"K1A01"});
    Toggle(view.WorkList());
    EXPECT_FALSE(Record(1).add_to_worklist);
    EXPECT_TRUE(UserQuestion::GetWorkList()->empty());

    // Marked first and then answered wrongly: listed once, so that
    // unticking the box really takes it off.
    Toggle(view.WorkList());
    Toggle(view.BoxFor("wrong one"));
    Click(view.Button(L"Check Answer"));
    // The wrong answer does not add the name a second time, so one untick empties the list.
    EXPECT_EQ(*UserQuestion::GetWorkList(), std::vector<std::string>{"K1A01"});
    Toggle(view.WorkList());
    EXPECT_TRUE(UserQuestion::GetWorkList()->empty());

    // A right answer leaves the mark as it was.
    Next();
    Toggle(View().WorkList());
    Toggle(View().BoxFor("right answer"));
    Click(View().Button(L"Check Answer"));
    EXPECT_TRUE(View().WorkList()->GetValue());
    EXPECT_EQ(*UserQuestion::GetWorkList(), std::vector<std::string>{"K1B01"});
}

TEST_F(TakingATest, ChoicesShowAsTheyAre) {
    Begin({"K1A02"});
    QuestionView view = View();
    // The newline in the question text is shown as is.
    EXPECT_EQ(view.Text(), L"What does Figure K1 show,\non two lines?");
    wxCheckBox* ampersand = view.BoxFor("R & D");
    ASSERT_NE(ampersand, nullptr);
    // Choices are looked up by the exact UTF-8 text of the pool, with the escaped bytes unchanged.
    EXPECT_NE(view.BoxFor("3\xE2\x80\x93"
                          "30 MHz"),
              nullptr);
    EXPECT_NE(view.BoxFor("90\xC2\xB0 phase"), nullptr);
    Toggle(ampersand);
    Click(view.Button(L"Check Answer"));
    // An ampersand in a label must survive as written for the answer text to match its box.
    EXPECT_TRUE(Record(1).correct); // "R & D" is the answer, found by its text
    EXPECT_EQ(ampersand->GetParent()->GetBackgroundColour(), kAquamarine);
}

TEST_F(TakingATest, AnswerMatchingNoBoxIsAlwaysWrong) {
    Begin({"K1A01"});
    // The record is changed and then shown again, so that the window is built from an answer that
    // no box carries.
    App().questions->at(0).question.answer = "not a choice";
    App().ViewQuestion(false);
    Flush();
    Toggle(View().Box(0));
    Click(View().Button(L"Check Answer"));
    EXPECT_FALSE(Record(1).correct);
    // No row is marked as right when no choice matches the answer.
    for (int n = 0; n < 4; ++n)
        EXPECT_NE(View().RowColour(n), kAquamarine);
}

TEST_F(TakingATest, WindowsOpenWhereTheLastOneWas) {
    Begin({"K1A01", "K1B01"});
    QuestionFrame* first = CurrentQuestion();
    const wxSize screen = wxGetDisplaySize();
    const wxRect rect = first->GetRect();
    // Allows 2 pixels of rounding between the frame's centre and the screen's centre.
    EXPECT_NEAR(rect.x + rect.width / 2, screen.x / 2, 2); // the first one is centred
    first->Move(40, 50);
    Next();
    // Leaving a question stores where its window was, and the next window opens at that point.
    EXPECT_EQ(UserQuestion::window_position, wxPoint(40, 50));
    EXPECT_EQ(CurrentQuestion()->GetPosition(), wxPoint(40, 50));
}

TEST_F(TakingATest, FigureWindowShowsTheQuestionsFigure) {
    // The PNG handler must be registered before SaveFile can write a PNG.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image(30, 20);
    // A 30×20 image is written under the file name the program looks up for figure K2-1 of this
    // pool.
    ASSERT_TRUE(
        image.SaveFile(wxString::FromUTF8(data.ImagesDir() + "/2030-K2-1.png"), wxBITMAP_TYPE_PNG));
    Begin({"K2A02", "K1A01"});
    Click(View().Button(L"View Diagram"));
    Click(View().Button(L"View Diagram")); // the same window, brought to the front
    std::vector<FigureWindow*> figures;
    for (wxTopLevelWindow* window : TopWindows())
        if (auto* figure = dynamic_cast<FigureWindow*>(window))
            figures.push_back(figure);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0]->GetTitle(), L"K2-1");
    // The path is built from the bin directory through ../share.
    EXPECT_EQ(figures[0]->GetFilename(), data.BinDir() + "/../share/zorvane/images/2030-K2-1.png");
    // A small figure is shown larger, so that its labels can be read.
    EXPECT_EQ(figures[0]->PictureRect().GetSize(), wxSize(60, 40));

    Next(); // a question without a figure: the figure window goes
    EXPECT_EQ(View().Button(L"View Diagram"), nullptr);
    // Only the new question frame is left open.
    EXPECT_EQ(TopWindows().size(), 1u);
}

TEST_F(TakingATest, MissingFigureStillOpensAWindow) {
    // No image file is written here, so the lookup for K1A02's figure fails.
    Begin({"K1A02"});
    Click(View().Button(L"View Diagram"));
    FigureWindow* figure = nullptr;
    for (wxTopLevelWindow* window : TopWindows())
        if (auto* f = dynamic_cast<FigureWindow*>(window))
            figure = f;
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->GetTitle(), L"K1");
    EXPECT_FALSE(figure->GetDrawing().IsOk());
    // In place of the figure, why it is missing.
    ASSERT_NE(FindFirst<wxStaticText>(figure), nullptr);
    EXPECT_EQ(FindFirst<wxStaticText>(figure)->GetLabelText(),
              wxString::FromUTF8("This figure cannot be shown.\n" + data.BinDir() +
                                 "/../share/zorvane/images/2030-K1.png: " + std::strerror(ENOENT)));
}

TEST_F(TakingATest, ResultsOpenOnNewTestAndIgnoreKeysOfTheFirstHalfSecond) {
    Begin({"K1A01"});
    Next();
    auto* results = dynamic_cast<ResultsFrame*>(TopWindows().at(0));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->GetTitle(), L"Kestrel \u2014 Results");
    // Focus starts on New Test, and Done is not the default item, so Enter cannot end the program
    // by default.
    EXPECT_EQ(wxWindow::FindFocus(), FindByLabel(results, L"New Test"));
    auto* done = dynamic_cast<wxButton*>(FindByLabel(results, L"Done"));
    ASSERT_NE(done, nullptr);
    EXPECT_NE(results->GetDefaultItem(), done);
    // Sends Return as a char-hook event to the results window. It reports whether the window
    // passed the key on (skipped) or swallowed it.
    const auto enter = [results] {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = WXK_RETURN;
        event.SetEventObject(wxWindow::FindFocus());
        results->HandleWindowEvent(event);
        return event.GetSkipped(); // passed on to the focused button
    };
    // The guard counts from the moment the window is shown: shown once more
    // here, so that a slow machine (Wine) has not used up the half second
    // before the key arrives.
    results->Show(true);
    EXPECT_FALSE(enter()); // the Enter after Get Results, a moment late
    // 550 ms is 50 ms past the half-second guard.
    wxMilliSleep(550);
    EXPECT_TRUE(enter());
}

TEST_F(TakingATest, StoppedTestShowsTheResultsSoFar) {
    Begin({"K1A01", "K1B01", "K2A01"}, FormatDialog::SAMPLE);
    Toggle(View().BoxFor("wrong one"));
    Click(View().Button(L"Check Answer"));
    Next();
    // Closing the question window asks for confirmation, and the message box is answered Yes.
    wxTEST_DIALOG(CurrentQuestion()->Close(), MessageBox(nullptr, wxID_YES));
    Flush();
    ASSERT_EQ(TopWindows().size(), 1u);
    auto* results = dynamic_cast<ResultsFrame*>(TopWindows()[0]);
    ASSERT_NE(results, nullptr);
    // As in a finished sample exam: the unanswered count as wrong and need work.
    EXPECT_EQ(FindAll<wxStaticText>(results).at(0)->GetLabel(), L"You failed with 0.0 %");
    // Closed on question 2 of 3 after one wrong answer: 0 right, with questions 2 and 3 not
    // answered.
    EXPECT_EQ(FindAll<wxStaticText>(results).at(1)->GetLabel(), L"0 of 3 right, 2 not answered");
    // All three questions are listed: one answered wrongly and the two that were skipped.
    EXPECT_EQ(FindFirst<wxListBox>(results)->GetCount(), 3u);
    EXPECT_NE(FindByLabel(results, L"New Test"), nullptr);
    EXPECT_NE(FindByLabel(results, L"Done"), nullptr);
}

TEST_F(TakingATest, PractiseTheNeedsWorkListAtOnce) {
    Begin({"K1A01", "K1B01", "K2A01"});
    Toggle(View().BoxFor("wrong one"));
    Next();
    Toggle(View().BoxFor("right answer"));
    Next();
    Toggle(View().BoxFor("wrong two"));
    // Each Next judges the pending choice: questions 1 and 3 wrong, question 2 right.
    Next();
    auto* results = dynamic_cast<ResultsFrame*>(TopWindows().at(0));
    ASSERT_NE(results, nullptr);
    Click(FindByLabel(results, L"Practise These Now"));
    Flush();
    ASSERT_EQ(TopWindows().size(), 1u);
    EXPECT_TRUE(View().Title().StartsWith(L"Question 1 of 2 (K")) << View().Title();
    EXPECT_EQ(App().format, FormatDialog::WORK_LIST);
    std::vector<std::string> asked;
    // The order of the new test is not fixed, so the names are sorted before they are compared.
    for (const UserQuestion& record : *App().questions)
        asked.push_back(record.question.name);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"K1A01", "K2A01"}));
    EXPECT_EQ(UserQuestion::total_answered, 0);
    // Starting the practice test resets the totals and empties the work list.
    EXPECT_TRUE(UserQuestion::GetWorkList()->empty());
}
