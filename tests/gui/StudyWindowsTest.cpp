// The study history as a student meets it in the windows: answers recorded
// as they are judged, the progress in the format dialog and the Progress
// window, a review of what is due, the results by subelement, another test
// without a restart, and a history that cannot be used.

#include "GuiTest.h"

#include "Accessibility.h"
#include "ProgressWindow.h"
#include "QuestionFrame.h"
#include "ResultsFrame.h"
#include "StudyHistory.h"
#include "UserQuestion.h"

#include <sqlite3.h>
#include <wx/button.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

// Each test starts with SmallPool loaded from a temporary tree and a study history opened in
// UserDataDir; the ASSERT in SetUp stops the test if that history cannot be used.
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

    // The key under which records for the loaded exam are stored and read back.
    static StudyHistory::Pool Pool() { return StudyHistory::PoolOf(App().exam); }
    static int Today() { return PoolEdition::Today().DayNumber(); }
    // Records an answer directly, bypassing the windows; passing an earlier day makes the question
    // fall due sooner. A fatal ASSERT here returns only from this helper, not from the calling
    // test.
    static void Answer(const std::string& name, bool correct, int day = Today()) {
        ASSERT_TRUE(App().history->Record(Pool(), name, correct, std::time(nullptr), day));
    }

    // A test of these questions, its first window on screen.
    static void Begin(const std::vector<std::string>& names, FormatDialog::Formats format) {
        // Opens only the first question window; the test drives the rest through AnswerAndGoOn.
        App().SetTest(*App().exam.GetQuestionsFromList(names, false), format);
        App().ViewQuestion(false);
    }
    // Answers the question on screen right, wrong or not at (-1), and goes on.
    static void AnswerAndGoOn(int how) {
        // The shown question is identified by the "(name)" part of the window title, e.g.
        // "Question 1 of 5 (K2A01)", because the window order need not follow the list.
        QuestionView view(CurrentQuestion());
        const UserQuestion* shown = nullptr;
        for (const UserQuestion& uq : *App().questions)
            if (view.Title().Contains(wxString::FromUTF8("(" + uq.question.name + ")")))
                shown = &uq;
        ASSERT_NE(shown, nullptr);
        // With how == 1 the box whose text equals the answer is ticked, with 0 the first box that
        // does not, and with -1 nothing is ticked.
        if (how >= 0) {
            for (wxCheckBox* box : view.boxes) {
                const bool right =
                    QuestionView::ChoiceText(box) == wxString::FromUTF8(shown->question.answer);
                if (right == (how == 1)) {
                    Toggle(box);
                    break;
                }
            }
        }
        wxWindow* next = view.Button(L"Next");
        // The last question has Get Results instead of Next.
        Click(next ? next : view.Button(L"Get Results"));
        // Lets pending events run, so the next window is the current one before the caller looks
        // at it.
        Flush();
    }

    static ResultsFrame* Results() {
        for (wxTopLevelWindow* window : TopWindows())
            if (auto* results = dynamic_cast<ResultsFrame*>(window))
                return results;
        return nullptr;
    }

    // GetLabelText returns labels with mnemonic markers removed, so the comparisons use the text
    // as displayed.
    static std::vector<wxString> Texts(wxWindow* window) {
        std::vector<wxString> texts;
        for (wxStaticText* text : FindAll<wxStaticText>(window))
            texts.push_back(text->GetLabelText());
        return texts;
    }

    static bool Shows(wxWindow* window, const wxString& text) {
        const auto texts = Texts(window);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // The bars of the Progress window: the windows there that take the keyboard
    // and are neither buttons nor texts.
    static std::vector<wxWindow*> Bars(ProgressWindow* window) {
        std::vector<wxWindow*> bars;
        // Buttons also take focus and are excluded here; static texts do not take focus.
        for (wxWindow* child : window->GetChildren())
            if (child->AcceptsFocus() && !dynamic_cast<wxButton*>(child))
                bars.push_back(child);
        return bars;
    }

    DataDir data;
};

// Answers the Progress window: `act` works it, then it is closed.
class ProgressShown : public wxExpectModalBase<ProgressWindow, ProgressShown> {
public:
    // Runs `act` on the Progress window while it is shown modally, then ends it with wxID_CLOSE,
    // so expectations for dialogs that `act` opens follow this one in the same list.
    explicit ProgressShown(std::function<void(ProgressWindow*)> a_act) : act(std::move(a_act)) {}

protected:
    // The value returned here becomes the result of the window's modal run.
    int OnInvoked(ProgressWindow* window) const override {
        act(window);
        return wxID_CLOSE;
    }

private:
    std::function<void(ProgressWindow*)> act;
};

} // namespace

// Checking the answer writes the record at once (one answer for K1A01 before moving on); Next
// after a check adds nothing; an unanswered question leaves no record, so only two records exist.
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
    EXPECT_EQ(records.at("K1B01").last_day, Today());
    EXPECT_EQ(records.count("K2A01"), 0u);
}

TEST_F(Study, FormatDialogShowsTheProgressAndWhatIsDue) {
    {
        FormatDialog fresh(&App().exam, App().history.get());
        EXPECT_TRUE(Shows(&fresh, L"Nothing is recorded yet for this pool."));
        EXPECT_TRUE(Shows(&fresh, L"Offered once answers to this pool are recorded"));
        EXPECT_FALSE(FindAll<wxRadioButton>(&fresh).at(4)->IsEnabled());
        EXPECT_TRUE(FindByLabel(&fresh, L"Progress\u2026")->IsEnabled());
    }
    Answer("K1A01", true);
    Answer("K1B01", false);
    FormatDialog dialog(&App().exam, App().history.get());
    // One of two first answers right: never-seen questions are taken a little
    // above a guess, and four of five groups right is still unlikely.
    EXPECT_TRUE(Shows(&dialog, L"Seen 2 of 8 questions, 1 right the last time. Chance to pass "
                               L"today: 5 %."));
    wxRadioButton* review = FindAll<wxRadioButton>(&dialog).at(4);
    EXPECT_TRUE(review->IsEnabled());
    // K1B01 was missed, so it is due; K1A01 was right today and is not. The 8 pool questions minus
    // the 2 seen leaves 6 never seen.
    const wchar_t* const due =
        L"1 question is due for review (missed, or recall below 90 %); 6 never "
        L"seen";
    EXPECT_TRUE(Shows(&dialog, due));
    // Screen readers get the same due-for-review sentence as the label beside the button.
    EXPECT_EQ(Accessibility::GetDescription(review), due);
    Select(review);
    EXPECT_EQ(dialog.GetFormat(), FormatDialog::REVIEW);
    EXPECT_TRUE(dialog.Shuffle());
    EXPECT_TRUE(FindByLabel(&dialog, L"Shuffle Questions")->IsEnabled());
}

TEST_F(Study, ProgressWindowRowsAndForgettingAPool) {
    Answer("K1A01", true);
    Answer("K1B01", false);
    // Right ten days ago is already due again, unlike a right answer from today, so the K0 row
    // shows 1 due.
    Answer("K0B01", true, Today() - 10);
    auto* window = new ProgressWindow(nullptr, App().exam, *App().history, PoolEdition::Today());
    EXPECT_EQ(window->GetTitle(), L"Progress \u2014 Kestrel");
    EXPECT_TRUE(Shows(window, L"Seen 3 of 8 questions, 2 right the last time. Chance to pass "
                              L"today: 13 %."));
    EXPECT_TRUE(Shows(window, L"K1 Station Lore"));
    EXPECT_TRUE(Shows(window, L"K0 Safety"));
    // The rows follow pool order K1, K2, K0, not alphabetical order. K1 has 3 questions: 1 right,
    // 1 wrong, 1 never seen; K2 has 2 never seen; K0 has 3, with K0B01 right and 2 never seen.
    const std::vector<wxWindow*> bars = Bars(window);
    ASSERT_EQ(bars.size(), 3u);
    const wchar_t* const rows[] = {
        L"K1 Station Lore: 1 right and 1 wrong the last time, 1 never seen; 1 due for review",
        L"K2 Rules: 0 right and 0 wrong the last time, 2 never seen; 0 due for review",
        L"K0 Safety: 1 right and 0 wrong the last time, 2 never seen; 1 due for review",
    };
    for (std::size_t n = 0; n < bars.size(); ++n)
        EXPECT_EQ(Accessibility::GetName(bars[n]), rows[n]);
    EXPECT_EQ(window->FindFocus(), bars[0]); // the keyboard starts on the first row

    // Forgetting asks first; No keeps everything.
    wxWindow* forget = FindByLabel(window, L"Forget Progress of This Pool\u2026");
    Shown asked;
    // Answering No must leave all three records in place.
    wxTEST_DIALOG(Click(forget), MessageBox(&asked, wxID_NO));
    EXPECT_EQ(asked.title, L"Forget Progress");
    EXPECT_EQ(asked.message, L"Forget your progress with the pool \"Kestrel\"?");
    EXPECT_EQ(asked.extended, L"Every answer recorded for this pool is removed from your study "
                              L"history. This cannot be undone.");
    EXPECT_EQ(App().history->Records(Pool()).size(), 3u);
    wxTEST_DIALOG(Click(forget), MessageBox(nullptr, wxID_YES));
    EXPECT_TRUE(App().history->Records(Pool()).empty());
    EXPECT_TRUE(Shows(window, L"Nothing is recorded yet for this pool."));
    // The bars collected before forgetting are reused here, so the rows are updated in place
    // rather than recreated.
    EXPECT_EQ(
        Accessibility::GetName(bars[0]),
        L"K1 Station Lore: 0 right and 0 wrong the last time, 3 never seen; 0 due for review");
    EXPECT_FALSE(forget->IsEnabled());
}

TEST_F(Study, ForgettingFromTheFormatDialogUpdatesIt) {
    Answer("K1B01", false);
    FormatDialog dialog(&App().exam, App().history.get());
    Select(FindAll<wxRadioButton>(&dialog).at(4));
    // The expectation order matters: the Progress window opens first, then the confirmation that
    // its Forget button raises from inside `act`.
    wxTEST_DIALOG(Click(FindByLabel(&dialog, L"Progress\u2026")),
                  ProgressShown([](ProgressWindow* window) {
                      Click(FindByLabel(window, L"Forget Progress of This Pool\u2026"));
                  }),
                  MessageBox(nullptr, wxID_YES));
    EXPECT_TRUE(Shows(&dialog, L"Nothing is recorded yet for this pool."));
    // Nothing is left to review: the sample exam is chosen again.
    EXPECT_FALSE(FindAll<wxRadioButton>(&dialog).at(4)->IsEnabled());
    // Once review is disabled, the selected format falls back to the sample exam.
    EXPECT_EQ(dialog.GetFormat(), FormatDialog::SAMPLE);
}

TEST_F(Study, ReviewBuildsATestOfWhatIsDue) {
    // Three records at different ages: the wrong answer and the old right answer are due, while
    // today's right answer is not due for four days.
    Answer("K1B01", true, Today() - 30); // due 26 days ago
    Answer("K2A01", false, Today() - 1); // due since yesterday
    Answer("K1A01", true);               // due in four days
    bool started = false;
    wxTEST_DIALOG(started = App().StartTest(), FormatChoice(
                                                   [](FormatDialog* dialog) {
                                                       Select(FindAll<wxRadioButton>(dialog).at(4));
                                                       Toggle(dynamic_cast<wxCheckBox*>(FindByLabel(
                                                           dialog, L"Shuffle Questions")));
                                                   },
                                                   wxID_OK));
    ASSERT_TRUE(started);
    EXPECT_EQ(App().format, FormatDialog::REVIEW);
    std::vector<std::string> names;
    for (const UserQuestion& uq : *App().questions)
        names.push_back(uq.question.name);
    // The least likely recalled first (missed yesterday, then faded for a
    // month), then never seen in pool order, as long as the exam: five groups.
    EXPECT_EQ(names, (std::vector<std::string>{"K2A01", "K1B01", "K1A02", "K2A02", "K0A01"}));
    // The first window follows the test order, so it shows the least-recalled question first.
    EXPECT_EQ(QuestionView(CurrentQuestion()).Title(), L"Question 1 of 5 (K2A01)");
}

TEST_F(Study, NothingDueIsSaidWithTheNextDay) {
    // All 8 questions right today: none are due or unseen, and each next falls due on Today() + 4.
    for (const char* name :
         {"K1A01", "K1A02", "K1B01", "K2A01", "K2A02", "K0A01", "K0B01", "K0B02"})
        Answer(name, true);
    FormatDialog dialog(&App().exam, App().history.get());
    EXPECT_TRUE(Shows(
        &dialog, L"0 questions are due for review (missed, or recall below 90 %); 0 never seen"));
    Select(FindAll<wxRadioButton>(&dialog).at(4));
    Shown refused;
    wxTEST_DIALOG(Click(FindByLabel(&dialog, L"OK")), MessageBox(&refused));
    EXPECT_EQ(refused.title, L"Nothing Is Due for Review");
    EXPECT_EQ(refused.extended,
              wxString::FromUTF8("The next questions are due on " +
                                 PoolEdition::Date::FromDayNumber(Today() + 4).Iso() +
                                 ". Choose another format meanwhile."));
    // A return code of 0 means OK was refused and the dialog was not ended.
    EXPECT_EQ(dialog.GetReturnCode(), 0);
}

TEST_F(Study, ResultsBySubelementAndWhatPassingTakes) {
    // A sample exam scores out of every question: 1 right of 3 gives 33.3 %. K1 has K1A01 right
    // and K1B01 skipped (1 of 2), and K0 has K0A01 wrong (0 of 1).
    Begin({"K1A01", "K1B01", "K0A01"}, FormatDialog::SAMPLE);
    AnswerAndGoOn(1);  // right
    AnswerAndGoOn(-1); // skipped
    AnswerAndGoOn(0);  // wrong
    ResultsFrame* results = Results();
    ASSERT_NE(results, nullptr);
    const std::vector<wxString> texts = Texts(results);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], L"You failed with 33.3 %");
    EXPECT_EQ(texts[2], L"3 of 3 right are needed");
    EXPECT_EQ(texts[3], L"K1 Station Lore: 1 of 2 right\nK0 Safety: 0 of 1 right");
    // The skipped question counts as wrong, so it needs work too.
    auto* list = FindFirst<wxListBox>(results);
    ASSERT_NE(list, nullptr);
    // The expected order puts K0A01 before K1B01.
    EXPECT_EQ(list->GetStrings(), wxArrayString(wxSplit(L"K0A01 K1B01", L' ')));
}

TEST_F(Study, NewTestWithoutARestart) {
    Begin({"K1A01", "K1B01"}, FormatDialog::ALL);
    AnswerAndGoOn(0);
    AnswerAndGoOn(1);
    ResultsFrame* results = Results();
    ASSERT_NE(results, nullptr);
    wxWindow* new_test = FindByLabel(results, L"New Test");
    ASSERT_NE(new_test, nullptr);

    // Cancelled: the results come back as they were.
    wxTEST_DIALOG(Click(new_test), FormatChoice(nullptr, wxID_CANCEL));
    // Flush lets any window closing or reopening finish before the windows are counted.
    Flush();
    ASSERT_EQ(TopWindows().size(), 1u);
    EXPECT_EQ(TopWindows()[0], results);
    EXPECT_TRUE(results->IsShown());

    // Another test, from a fresh start; the format dialog shows what was recorded.
    Shown shown;
    wxTEST_DIALOG(Click(new_test), FormatChoice(
                                       [&shown](FormatDialog* dialog) {
                                           shown.message = Texts(dialog).at(0);
                                           // The second radio button gives all 8 pool questions,
                                           // as the "Question 1 of 8" title shows.
                                           Select(FindAll<wxRadioButton>(dialog).at(1));
                                       },
                                       wxID_OK));
    Flush();
    EXPECT_TRUE(shown.message.StartsWith(L"Seen 2 of 8 questions, 1 right the last time."))
        << shown.message;
    ASSERT_EQ(TopWindows().size(), 1u);
    QuestionView view(CurrentQuestion());
    EXPECT_TRUE(view.Title().StartsWith(L"Question 1 of 8 "));
    EXPECT_EQ(view.Score(), L"0.0 %");
    // The static counters and the work list must be reset by the new test, or the results of the
    // earlier test would carry over into it.
    EXPECT_EQ(UserQuestion::total_answered, 0);
    EXPECT_TRUE(UserQuestion::GetWorkList()->empty());
}

TEST_F(Study, ClosingAQuestionWindowAsksFirst) {
    Begin({"K1A01", "K1B01"}, FormatDialog::ALL);
    QuestionFrame* frame = CurrentQuestion();
    Shown asked;
    // No keeps the same question window open.
    wxTEST_DIALOG(frame->Close(), MessageBox(&asked, wxID_NO));
    Flush();
    EXPECT_EQ(asked.title, L"Stop Test");
    EXPECT_EQ(asked.message, L"Stop this test and see the results of the answers so far?");
    EXPECT_EQ(asked.extended, L"The answers checked so far are kept in your study history.");
    EXPECT_EQ(CurrentQuestion(), frame);
    // Yes ends the test with the answers so far, leaving only the results window.
    wxTEST_DIALOG(frame->Close(), MessageBox(nullptr, wxID_YES));
    Flush();
    // The program goes on, with the results of the answers so far.
    ASSERT_EQ(TopWindows().size(), 1u);
    EXPECT_NE(dynamic_cast<ResultsFrame*>(TopWindows()[0]), nullptr);
}

TEST_F(Study, PoolDialogOffersThePoolChosenLastTime) {
    data.WriteCatalogue("First\nSecond\n");
    data.WritePool("First", SmallPool());
    data.WritePool("Second", SmallPool());
    wxTEST_DIALOG(App().LoadPool(), PoolChoice(0, wxID_OK));
    // The next run offers it, not the last of the list.
    App().Reset();
    App().OpenHistory(UserDataDir());
    Shown shown;
    wxTEST_DIALOG(App().LoadPool(), PoolChoice(-1, wxID_OK, &shown));
    // Index 0 is the pool chosen last time, whereas without history the last entry, index 1, would
    // be preselected.
    EXPECT_EQ(shown.selection, 0);
}

TEST_F(Study, DamagedHistoryIsSaidOnceAndTheTestGoesOn) {
    App().Reset();
    std::filesystem::create_directories(UserDataDir());
    const std::string path = UserDataDir() + "/history.sqlite";
    // 8192 bytes of one repeated value cannot form a valid SQLite database.
    const std::string garbage(8192, '\x55');
    std::ofstream(path, std::ios::binary) << garbage;
    Shown said;
    // Only one MessageBox expectation is given here or later, so any second message about the
    // history fails the test.
    wxTEST_DIALOG(App().OpenHistory(UserDataDir()), MessageBox(&said));
    EXPECT_EQ(said.title, L"Study History");
    EXPECT_TRUE(said.message.StartsWith(
        wxString::FromUTF8("The study history " + path + " was damaged (")));
    App().ReadTstFile("Pool");
    Begin({"K1A01"}, FormatDialog::ALL);
    AnswerAndGoOn(1); // no further message
    EXPECT_EQ(App().history->Records(Pool()).size(), 1u);
    // The damaged file is set aside unchanged under a name with today's date, and a new history
    // takes its place.
    EXPECT_EQ(
        ReadWholeFile(UserDataDir() + "/history.damaged-" + PoolEdition::Today().Iso() + ".sqlite"),
        garbage);
}

TEST_F(Study, HistoryNotAsTheProgramMadeItIsSaidOnceInTrueWords) {
    // Each made in the test from a history of one answer; every later text
    // says what becomes of the answers.
    struct Case {
        const char* what;
        std::string sql;
        std::string said; // the start of the one message
        bool kept;        // a new history is begun
    };
    const std::string path = UserDataDir() + "/history.sqlite";
    const Case cases[] = {
        {"a trigger", "CREATE TRIGGER spin AFTER INSERT ON answers BEGIN SELECT 1; END;",
         "The study history " + path + " is not as Zorvane made it (", true},
        {"no version at all", "PRAGMA user_version = -1;",
         "The study history " + path + " is not as Zorvane made it (", true},
        {"another program's tables", "CREATE TABLE contacts (call TEXT);",
         "The study history " + path + " is not as Zorvane made it (", true},
        {"a newer version", "PRAGMA user_version = 7;",
         "The study history " + path + " was written by a newer version", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App().Reset();
        // Each case starts from an empty user folder, so a file set aside by the previous case
        // cannot interfere.
        std::filesystem::remove_all(UserDataDir());
        {
            StudyHistory history(path);
            ASSERT_TRUE(history.Record(Pool(), "K1A01", true, std::time(nullptr), Today()));
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The change is made behind the history's back, so OpenHistory meets a file it did not
        // write.
        ASSERT_EQ(sqlite3_exec(db, c.sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        Shown said;
        wxTEST_DIALOG(App().OpenHistory(UserDataDir()), MessageBox(&said));
        EXPECT_EQ(said.times, 1);
        EXPECT_TRUE(said.message.StartsWith(wxString::FromUTF8(c.said))) << said.message;
        App().ReadTstFile("Pool");

        Shown shown;
        wxTEST_DIALOG(
            App().StartTest(),
            FormatChoice([&shown](FormatDialog* dialog) { shown.message = Texts(dialog).at(0); },
                         wxID_CANCEL));
        // What was recorded before is not shown: it is in the file set aside.
        EXPECT_TRUE(shown.message.StartsWith(c.kept ? L"Nothing is recorded yet"
                                                    : L"No study history is kept during this run."))
            << shown.message;
        Begin({"K1A01", "K1B01"}, FormatDialog::ALL);
        AnswerAndGoOn(1); // no further message
        Shown asked;
        wxTEST_DIALOG(CurrentQuestion()->Close(), MessageBox(&asked, wxID_YES));
        Flush();
        EXPECT_EQ(asked.extended,
                  c.kept ? L"The answers checked so far are kept in your study history."
                         : L"The answers checked so far are not kept: the study history cannot "
                           L"be used during this run.");
        // A new history holds only the answer from this run; for a file from a newer version
        // nothing is recorded.
        EXPECT_EQ(App().history->Records(Pool()).size(), c.kept ? 1u : 0u);
    }
}
