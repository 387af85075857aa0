// The question window as a student relies on it: on the screen and steady
// from question to question, the verdict said in words (also to a screen
// reader), answered from the keyboard, and its figures beside it.

#include "GuiTest.h"

#include "Accessibility.h"
#include "FigureWindow.h"
#include "QuestionFrame.h"
#include "ResultsFrame.h"
#include "UserQuestion.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <map>
#include <set>

namespace {

// The background the right answer's row must have once judged; it is checked on the parent of the
// right choice's box, with black text on it.
const wxColour kAquamarine(112, 219, 147);
// The marks expected beside judged choices: this one beside the right answer and beside a correct
// tick, the other beside a wrong tick.
const wxString kRight = L"\u2714";
const wxString kWrong = L"\u2718";

// Each test writes its pool into its own data folder, starts a run with Begin and then reads
// whichever question window is current through View, Record and Place.
class QuestionWindow : public GuiTest {
protected:
    // SetPaths comes before ReadTstFile so that the pool just written under the name Pool is read
    // from this test's data folder; the questions are asked in the order of names, and the first
    // one is shown at once.
    void Begin(const std::vector<std::string>& names, const std::string& pool = SmallPool()) {
        data.WritePool("Pool", pool);
        App().SetPaths(data.BinDir());
        App().ReadTstFile("Pool");
        App().SetTest(*App().exam.GetQuestionsFromList(names, false), FormatDialog::ALL);
        App().ViewQuestion(false);
        Flush();
    }

    // Questions are numbered from 1 as in the window titles, so question 1 is element 0; at()
    // throws on a number outside the test.
    UserQuestion& Record(int number) { return App().questions->at(number - 1); }
    // Built anew from CurrentQuestion() on each call, so after Next or Previous the tests call it
    // again rather than keep a view taken earlier.
    QuestionView View() { return QuestionView(CurrentQuestion()); }

    // A key as it reaches the window: first to its key hook.
    static void Key(int code, int modifiers = wxMOD_NONE) {
        // ASSERT_NE in a void function only returns from Key, so a missing window ends the key and
        // not the whole test.
        QuestionFrame* frame = CurrentQuestion();
        ASSERT_NE(frame, nullptr);
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = code;
        // Only codes below WXK_START are characters; keys such as WXK_RETURN or WXK_PAGEDOWN carry
        // no character, just as a real key event would.
        event.m_uniChar = code < WXK_START ? static_cast<wxChar>(code) : 0;
        event.SetAltDown((modifiers & wxMOD_ALT) != 0);
        event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
        // The key goes where the focus is, but only when the focus lies inside the question
        // window; otherwise, for example with the focus in another top-level window, the frame
        // itself gets it, so the key always reaches the question.
        wxWindow* target = wxWindow::FindFocus();
        if (!target || wxGetTopLevelParent(target) != frame)
            target = frame;
        event.SetEventObject(target);
        target->HandleWindowEvent(event);
        Flush();
    }

    // The client area is the display minus its panels, the room a window may use; the window's own
    // display is asked, not the first one.
    static wxRect WorkArea(wxWindow* window) { return wxDisplay(window).GetClientArea(); }

    // Where a choice is shown: the pool's choices come shuffled.
    int Place(const std::string& choice) {
        QuestionView view = View();
        wxCheckBox* box = view.BoxFor(choice);
        return static_cast<int>(std::find(view.boxes.begin(), view.boxes.end(), box) -
                                view.boxes.begin());
    }

    // The data folder each test writes its pool and figures into.
    DataDir data;
};

// The small pool with one question whose text and choices run long.
std::string PoolWithLongTexts() {
    std::string pool = SmallPool();
    std::string text;
    // Twelve copies of a 48-character phrase make a question of 576 characters, many lines at a
    // reading width.
    for (int i = 0; i < 12; ++i)
        text += "a rather long question text that goes on and on ";
    std::string choice;
    // Six copies of a 44-character phrase make a 264-character choice, too long for one line.
    for (int i = 0; i < 6; ++i)
        choice += "a long choice that needs more than one line ";
    const std::string question = "K1B01 (C)\nThird?\nA. wrong one\n";
    pool.replace(pool.find(question), question.size(),
                 "K1B01 (C)\n" + text + "?\nA. " + choice + "\n");
    return pool;
}

} // namespace

// The question window is moved, then Next opens the next question's window, which must lie wholly
// inside the work area and keep the spot where it fits.
TEST_F(QuestionWindow, StaysInsideTheScreenWhereverItWasLeft) {
    Begin({"K1A01", "K1B01", "K2A01"});
    const wxRect area = WorkArea(CurrentQuestion());
    const wxSize size = CurrentQuestion()->GetSize();
    struct Case {
        wxPoint left_at;
        bool kept;
    };
    // The second case puts the right edge at area.GetRight() - 1, one pixel inside, since GetRight
    // is x + width - 1; the last four hang off the right, the bottom, the top-left or both far
    // edges.
    const Case cases[] = {
        {wxPoint(area.x + 40, area.y + 50), true},
        {wxPoint(area.GetRight() - size.x, area.GetBottom() - size.y), true},
        {wxPoint(area.GetRight() - 10, area.y + 50), false},
        {wxPoint(area.x + 40, area.GetBottom() - 10), false},
        {wxPoint(area.x - 300, area.y - 200), false},
        {wxPoint(area.GetRight() + 500, area.GetBottom() + 500), false},
    };
    for (const Case& c : cases) {
        CurrentQuestion()->Move(c.left_at);
        Click(View().Button(L"Next"));
        Flush();
        const wxRect rect = CurrentQuestion()->GetRect();
        EXPECT_TRUE(area.Contains(rect)) << c.left_at.x << "," << c.left_at.y;
        if (c.kept) {
            // A spot that fits is kept exactly; a spot that does not is only checked to end up
            // inside.
            EXPECT_EQ(rect.GetPosition(), c.left_at);
        }
        // Previous brings back a window too, and it must also be inside the area.
        Click(View().Button(L"Previous"));
        Flush();
        EXPECT_TRUE(area.Contains(CurrentQuestion()->GetRect()));
    }
}

// The long second question must wrap so that no line is wider than a reading width, and the window
// is no wider for it.
TEST_F(QuestionWindow, LongTextsAreBrokenAtAReadingWidth) {
    Begin({"K1A01", "K1B01"}, PoolWithLongTexts());
    const wxSize short_question = CurrentQuestion()->GetSize();
    Click(View().Button(L"Next"));
    Flush();
    QuestionView view = View();
    const wxRect area = WorkArea(view.frame);
    EXPECT_TRUE(area.Contains(view.frame->GetRect()));
    // About seventy characters a line, in the window's own font.
    const int reading = view.frame->GetTextExtent(L"abcdefghijklmnopqrstuvwxyz").x * 70 / 26;
    // The escape character '\0' turns escaping off, so only the line breaks split the text.
    const wxArrayString lines = wxSplit(view.Text(), L'\n', L'\0');
    // 576 characters at about 70 a line give far more than three lines.
    EXPECT_GT(lines.size(), 3u);
    for (const wxString& line : lines)
        EXPECT_LE(view.frame->GetTextExtent(line).x, reading) << line;
    wxString long_choice, said;
    // The box whose label starts with the long choice's words; its label as shown and the name
    // given to a screen reader are kept for comparison.
    for (wxCheckBox* box : view.boxes)
        if (box->GetLabelText().StartsWith(L"a long choice")) {
            long_choice = box->GetLabelText();
            said = Accessibility::GetName(box);
        }
    const wxArrayString choice = wxSplit(long_choice, L'\n', L'\0');
    EXPECT_GT(choice.size(), 1u);
    // A screen reader gets the choice in one line.
    EXPECT_EQ(said, wxJoin(choice, L' ', L'\0'));
    for (const wxString& line : choice)
        EXPECT_LT(view.frame->GetTextExtent(line).x, reading);
    // The short question's window was as wide: the width does not follow the text.
    EXPECT_EQ(view.frame->GetSize().x, short_question.x);
}

// The window's size is worked out from all questions of the test before the first is shown, so it
// never changes and the buttons stay under the mouse.
TEST_F(QuestionWindow, OneSizeForTheWholeTest) {
    Begin({"K1A01", "K1B01", "K2A01", "K2A02"}, PoolWithLongTexts());
    // The first window already has the room the long second question needs.
    const wxSize size = CurrentQuestion()->GetSize();
    // TestSize is given every question of the run, so the short first question gets the size the
    // long second one needs.
    EXPECT_EQ(size, QuestionFrame::TestSize(&App(), *App().questions));
    // Screen positions of Next and Check Answer on the first window; every later window must have
    // them in the same places.
    const wxPoint next = View().Button(L"Next", 1)->GetScreenPosition();
    const wxPoint check = View().Button(L"Check Answer")->GetScreenPosition();
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(CurrentQuestion()->GetSize(), size);
        EXPECT_EQ(View().Button(L"Check Answer")->GetScreenPosition(), check);
        // The last of four questions has no Next, so only the first three are compared and stepped
        // through.
        if (n < 4) {
            EXPECT_EQ(View().Button(L"Next", 1)->GetScreenPosition(), next);
            // Judging changes the texts, not the window.
            Toggle(View().Box(1));
            Click(View().Button(L"Check Answer"));
            EXPECT_EQ(CurrentQuestion()->GetSize(), size);
            Click(View().Button(L"Next", 1));
            Flush();
        }
    }
    // A window the user made larger stays larger.
    Click(View().Button(L"Previous", 1));
    Flush();
    // The size set here by hand must survive into the next window, which means a larger size set
    // by the user wins over the computed one.
    CurrentQuestion()->SetSize(size + wxSize(40, 30));
    Click(View().Button(L"Next", 1));
    Flush();
    EXPECT_EQ(CurrentQuestion()->GetSize(), size + wxSize(40, 30));
}

// Whole tests of the Technician pool in force, where the published pools are
// beside the project, otherwise of the small pool with long texts: the size
// is settled at the start, so that Next and Check Answer never move.
TEST_F(QuestionWindow, SampleExamAndSubelementKeepOneSize) {
    const std::string pools = ZORVANE_SHARED_POOLS;
    const std::string tools = pools + "/tools/to_program_format.py";
    std::string pool = PoolWithLongTexts();
    // system("python3 -c pass") returns 0 only when python3 can be started.
    if (FileExists(tools) && std::system("python3 -c pass") == 0) {
        const std::string converted = data.path() + "/technician.txt";
        const std::string command = "python3 '" + tools + "' '" + pools +
                                    "/technician-2026-2030.txt' '" + converted +
                                    "' Technician 2026 2026-07-01";
        // The converted pool is written under the data folder and read back as the pool to write
        // for the run.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        pool = ReadWholeFile(converted);
    }
    data.WritePool("Pool", pool);
    // The same pool is run twice, once as a sample exam and once as its first subelement.
    for (const bool sample : {true, false}) {
        // SetUp is called again so that each round starts a fresh run; the fixture's own SetUp ran
        // only once before the test.
        GuiTest::SetUp(); // a new run for each test
        App().SetPaths(data.BinDir());
        App().ReadTstFile("Pool");
        const std::string first_subelement = App().exam.GetSubelementList()->front();
        SCOPED_TRACE(sample ? "sample exam" : first_subelement);
        auto test = sample ? App().exam.GetSampleTest(true)
                           : App().exam.GetSubelementQuestions(first_subelement, false);
        // The count before the run starts; the run must add no toolkit warnings.
        const int warnings = GtkWarnings();
        App().SetTest(*test, sample ? FormatDialog::SAMPLE : FormatDialog::TOPIC);
        App().ViewQuestion(false);
        Flush();
        const wxSize size = CurrentQuestion()->GetSize();
        const wxPoint next = View().Button(L"Next", 1)->GetScreenPosition();
        const wxPoint check = View().Button(L"Check Answer")->GetScreenPosition();
        // total_num is the number of questions in the current test; on the last one Next is
        // missing, so the Get Results button is clicked instead.
        for (int n = 1; n <= UserQuestion::total_num; ++n) {
            QuestionView view = View();
            EXPECT_EQ(view.frame->GetSize(), size) << n;
            EXPECT_EQ(view.Button(L"Check Answer")->GetScreenPosition(), check) << n;
            wxWindow* forward = view.Button(L"Next", 1);
            if (n < UserQuestion::total_num) {
                EXPECT_EQ(forward->GetScreenPosition(), next) << n;
            }
            Click(forward ? forward : view.Button(L"Get Results", 1));
            Flush();
        }
        EXPECT_EQ(GtkWarnings(), warnings);
        // The windows of this round are destroyed before the next round begins.
        DestroyAllWindows();
    }
}

// Each case ticks one choice and checks it, then reads the verdict, the marks beside the choices
// and what a screen reader is told.
TEST_F(QuestionWindow, VerdictInWordsAndMarksOnTheChoices) {
    struct Case {
        const char* ticked;
        const wxString verdict;
        const wxString ticked_mark;
        const wxString ticked_description;
    };
    const Case cases[] = {
        {"right answer", L"Correct", kRight, L"Your answer, correct"},
        {"wrong two", L"Wrong: the right answer is highlighted", kWrong, L"Your answer, wrong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticked);
        Begin({"K1A01", "K1B01"});
        QuestionView view = View();
        EXPECT_EQ(view.Verdict(), L"");
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(view.Mark(n), L"");
        // The eighth static text of the window holds the verdict; at() throws if the window has
        // fewer.
        wxStaticText* verdict = FindAll<wxStaticText>(view.frame).at(7);
        // Not yet: an empty notification would be said as the window opens.
        EXPECT_FALSE(Accessibility::IsNotification(verdict));

        Toggle(view.BoxFor(c.ticked));
        Click(view.Button(L"Check Answer"));
        EXPECT_TRUE(Accessibility::IsNotification(verdict));
        EXPECT_EQ(view.Verdict(), c.verdict);
        EXPECT_EQ(Accessibility::GetName(verdict), c.verdict); // what the screen reader speaks
        wxCheckBox* right = view.BoxFor("right answer");
        wxCheckBox* ticked = view.BoxFor(c.ticked);
        // The choices come shuffled, so the mark is looked up at the place where the ticked choice
        // is shown.
        const int ticked_n = Place(c.ticked);
        EXPECT_EQ(view.Mark(ticked_n), c.ticked_mark);
        EXPECT_EQ(Accessibility::GetDescription(ticked), c.ticked_description);
        if (right != ticked) {
            EXPECT_EQ(view.Mark(Place("right answer")), kRight);
            EXPECT_EQ(Accessibility::GetDescription(right), L"The right answer");
        }
        // Choices neither ticked nor right carry no mark and no description.
        for (int n = 0; n < 4; ++n)
            if (view.Box(n) != right && view.Box(n) != ticked) {
                EXPECT_EQ(view.Mark(n), L"");
                EXPECT_EQ(Accessibility::GetDescription(view.Box(n)), L"");
            }
        // Readable on the highlight in any theme: dark text on the light colour.
        EXPECT_EQ(right->GetParent()->GetBackgroundColour(), kAquamarine);
        EXPECT_EQ(right->GetForegroundColour(), *wxBLACK);

        // Said again when the question is shown again.
        Click(view.Button(L"Next"));
        Flush();
        Click(View().Button(L"Previous"));
        Flush();
        EXPECT_EQ(View().Verdict(), c.verdict);
        EXPECT_EQ(View().Mark(ticked_n), c.ticked_mark);
        // Each case needs a new run, since Begin would start another test beside the first one.
        DestroyAllWindows();
        GuiTest::SetUp();
    }
}

// Next judges a ticked choice on the way, and the verdict about it appears in the window that
// follows, naming the question number.
TEST_F(QuestionWindow, JudgedByNextIsSaidInTheNextWindow) {
    Begin({"K1A01", "K1B01", "K2A01"});
    Toggle(View().BoxFor("wrong one"));
    Click(View().Button(L"Next"));
    Flush();
    EXPECT_EQ(View().Verdict(), L"Question 1 was wrong: it is on the needs-work list");
    Toggle(View().BoxFor("right answer"));
    Click(View().Button(L"Next"));
    Flush();
    EXPECT_EQ(View().Verdict(), L"Question 2 was correct");
    // Stepping on without an answer judges nothing, so nothing is said.
    Click(View().Button(L"Previous"));
    Flush();
    EXPECT_EQ(View().Verdict(), L"Correct");
}

// Letters and digits pick a choice by its place, Enter checks then goes on, and Page Up, Page Down
// and Alt with the arrows move between questions.
TEST_F(QuestionWindow, KeysTickCheckAndMove) {
    Begin({"K1A01", "K1B01", "K2A01"});
    // The choice in each place, by letter or by number.
    const struct {
        int key;
        int box;
    } picks[] = {{'B', 1}, {'d', 3}, {'1', 0}, {'C', 2}, {'4', 3}, {WXK_NUMPAD2, 1}};
    for (const auto& pick : picks) {
        Key(pick.key);
        // Picking a place unticks the others: exactly one box is ticked after each key, and it has
        // the focus.
        std::vector<bool> expected(4, false);
        expected[pick.box] = true;
        EXPECT_EQ(View().Ticked(), expected) << pick.key;
        EXPECT_EQ(wxWindow::FindFocus(), View().Box(pick.box));
    }
    const int right = Place("right answer");
    Key('A' + right);
    // Enter checks the ticked choice, then goes on.
    Key(WXK_RETURN);
    EXPECT_TRUE(Record(1).answered);
    EXPECT_TRUE(Record(1).correct);
    EXPECT_EQ(View().Verdict(), L"Correct");
    // For the next place: with the right answer at place 3 this is (3 + 1) % 4 = 0, key 1; it must
    // not change a judged answer.
    Key('1' + (right + 1) % 4); // a judged question keeps its answer
    EXPECT_EQ(View().Ticked()[right], true);
    EXPECT_EQ(View().Ticked()[(right + 1) % 4], false);
    Key(WXK_RETURN);
    EXPECT_EQ(View().Title(), L"Question 2 of 3 (K1B01)");

    // Enter with nothing ticked does nothing.
    Key(WXK_RETURN);
    EXPECT_EQ(View().Title(), L"Question 2 of 3 (K1B01)");
    EXPECT_FALSE(Record(2).answered);

    const struct {
        int key;
        int modifiers;
        const wchar_t* shown;
    } moves[] = {
        {WXK_PAGEUP, wxMOD_NONE, L"Question 1 of 3 (K1A01)"},
        {WXK_PAGEUP, wxMOD_NONE, L"Question 1 of 3 (K1A01)"}, // nothing before the first
        {WXK_PAGEDOWN, wxMOD_NONE, L"Question 2 of 3 (K1B01)"},
        {WXK_RIGHT, wxMOD_ALT, L"Question 3 of 3 (K2A01)"},
        {WXK_LEFT, wxMOD_ALT, L"Question 2 of 3 (K1B01)"},
        {WXK_RIGHT, wxMOD_NONE, L"Question 2 of 3 (K1B01)"}, // plain arrows move the focus only
    };
    for (const auto& move : moves) {
        Key(move.key, move.modifiers);
        EXPECT_EQ(View().Title(), move.shown) << move.key;
    }
    // Page Down judges a ticked choice as Next does.
    Key('A' + Place("wrong one"));
    Key(WXK_PAGEDOWN);
    EXPECT_TRUE(Record(2).answered);
    EXPECT_FALSE(Record(2).correct);
    EXPECT_EQ(View().Verdict(), L"Question 2 was wrong: it is on the needs-work list");
}

// A held Page Down, or Get Results pressed again, reaches a window that has
// already handed the test on: the test still ends in one results window.
TEST_F(QuestionWindow, KeysFasterThanTheWindowsEndInOneResultsWindow) {
    const auto results = [] { return TopWindowsOf<ResultsFrame>(); };
    for (const bool real_keys : {false, true}) {
        SCOPED_TRACE(real_keys ? "keys of the keyboard" : "events on the last window");
        Begin({"K1A01", "K1B01", "K2A01"});
        Toggle(View().BoxFor("wrong one"));
        Key(WXK_PAGEDOWN);
        // Real key presses go through the X server; fifteen Page Downs 20 ms apart, then 400 ms of
        // waiting for them to arrive.
        if (real_keys) {
            wxUIActionSimulator keyboard;
            for (int i = 0; i < 15; ++i) {
                keyboard.Char(WXK_PAGEDOWN);
                wxMilliSleep(20);
                wxYield();
            }
            for (int i = 0; i < 40; ++i) {
                wxMilliSleep(10);
                wxYield();
            }
            Flush();
            // If the keys did not get through to Get Results in time, one more Page Down on the
            // last window ends the test.
            if (results().empty()) // the machine was slower than the keys
                Key(WXK_PAGEDOWN);
        } else {
            // From question 2 to question 3, the last, whose window is kept to receive the late
            // events.
            Key(WXK_PAGEDOWN);
            QuestionFrame* last = CurrentQuestion();
            wxWindow* get_results = View().Button(L"Get Results", 1);
            Click(get_results);
            // Fifteen Page Downs sent to the last window after Get Results was pressed, then Get
            // Results again: none of them may open a second results window.
            for (int i = 0; i < 15; ++i) {
                wxKeyEvent event(wxEVT_CHAR_HOOK);
                event.m_keyCode = WXK_PAGEDOWN;
                event.SetEventObject(last);
                last->HandleWindowEvent(event);
            }
            Click(get_results);
        }
        Flush();
        ASSERT_EQ(results().size(), 1u);
        EXPECT_EQ(FindFirst<wxListBox>(results().front())->GetStrings(),
                  wxArrayString(1, L"K1A01"));
        DestroyAllWindows();
        GuiTest::SetUp();
    }
}

// The focus goes to the first choice on an unjudged question and to Next once it is judged, so
// Enter goes on.
TEST_F(QuestionWindow, FocusStartsOnTheFirstChoiceOrOnNext) {
    Begin({"K1A01", "K1B01"});
    EXPECT_EQ(wxWindow::FindFocus(), View().Box(0));
    Toggle(View().Box(2));
    Click(View().Button(L"Check Answer"));
    EXPECT_EQ(wxWindow::FindFocus(), View().Button(L"Next", 1));
    Click(View().Button(L"Next"));
    Flush();
    EXPECT_EQ(wxWindow::FindFocus(), View().Box(0));
    Click(View().Button(L"Previous"));
    Flush();
    EXPECT_EQ(wxWindow::FindFocus(), View().Button(L"Next", 1)); // judged: Enter goes on
}

// Every button and the needs-work list control must have its own mnemonic letter, compared without
// case, and each expected action must appear once.
TEST_F(QuestionWindow, EveryActionHasItsOwnMnemonic) {
    // K2A02 comes first because it has a figure, so View Diagram is among the buttons.
    Begin({"K2A02", "K1A01"}); // with View Diagram
    std::set<wxUniChar> keys;
    std::map<wxString, int> actions;
    for (wxControl* control : FindAll<wxControl>(View().frame)) {
        if (!dynamic_cast<wxButton*>(control) && control != View().WorkList())
            continue;
        const wxString label = control->GetLabel();
        const size_t at = label.find(L'&');
        // A label with no ampersand, or one that ends in it, has no mnemonic and is skipped.
        if (at == wxString::npos || at + 1 >= label.size())
            continue;
        EXPECT_TRUE(keys.insert(wxTolower(label[at + 1])).second) << label;
        ++actions[control->GetLabelText()];
    }
    const wxString expected[] = {L"Previous", L"Next", L"View Diagram", L"Check Answer",
                                 L"Add to Needs-Work List"};
    for (const wxString& action : expected)
        EXPECT_EQ(actions[action], 1) << action;
}

// The whole run is taken with keys sent through the X server, including the Alt mnemonics.
TEST_F(QuestionWindow, RealKeysTakeAWholeTest) {
    Begin({"K1A01", "K1B01", "K2A01"});
    wxUIActionSimulator keyboard;
    // Each press waits 400 ms in 10 ms steps, yielding so that the key can be delivered and
    // handled before the test looks.
    const auto press = [&](int key, int modifiers = wxMOD_NONE) {
        keyboard.Char(key, modifiers);
        // The key goes through the X server: give it time to arrive.
        for (int i = 0; i < 40; ++i) {
            wxMilliSleep(10);
            wxYield();
        }
        Flush();
    };
    const int wrong = Place("wrong two");
    // Lower-case letters pick a place just as upper-case ones do.
    press('a' + wrong);
    EXPECT_TRUE(View().Box(wrong)->GetValue());
    press(WXK_RETURN);
    EXPECT_TRUE(Record(1).answered);
    EXPECT_EQ(View().Verdict(), L"Wrong: the right answer is highlighted");
    press(WXK_RETURN);
    EXPECT_EQ(View().Title(), L"Question 2 of 3 (K1B01)");
    press('1' + Place("right answer"));
    // Alt+N presses Next, which judges the ticked right answer and moves to question 3.
    press('n', wxMOD_ALT); // the mnemonic presses Next itself
    EXPECT_TRUE(Record(2).correct);
    EXPECT_EQ(View().Title(), L"Question 3 of 3 (K2A01)");
    press('p', wxMOD_ALT);
    EXPECT_EQ(View().Title(), L"Question 2 of 3 (K1B01)");
}

TEST_F(QuestionWindow, OneFigureWindowBesideTheQuestionThatStaysPut) {
    // The PNG handler is added only when missing, since the figure is saved as PNG.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // A drawing of 400 by 300 pixels on a page with a white margin around it.
    wxImage page(1000, 700);
    // A white 1000 by 700 page with a black 400 by 300 drawing at (250, 150), so the drawing alone
    // can be told apart from the margin.
    page.SetRGB(wxRect(0, 0, 1000, 700), 255, 255, 255);
    page.SetRGB(wxRect(250, 150, 400, 300), 0, 0, 0);
    ASSERT_TRUE(
        page.SaveFile(wxString::FromUTF8(data.ImagesDir() + "/2030-K2-1.png"), wxBITMAP_TYPE_PNG));
    // Baseline of toolkit warnings, compared at the end.
    const int warnings = GtkWarnings();
    Begin({"K2A02", "K1A01"});
    QuestionFrame* question = CurrentQuestion();
    const wxRect area = WorkArea(question);
    const wxRect question_at = question->GetRect();
    const auto figures = [] { return TopWindowsOf<FigureWindow>(); };
    Click(View().Button(L"View Diagram"));
    Flush();
    ASSERT_EQ(figures().size(), 1u);
    FigureWindow* figure = figures().front();
    EXPECT_TRUE(area.Contains(figure->GetRect()));
    // The figure is placed beside the question without covering it, and the question window does
    // not move.
    EXPECT_FALSE(figure->GetRect().Intersects(question->GetRect()));
    EXPECT_EQ(question->GetRect(), question_at);
    // Only the drawing is shown, in its own proportions.
    EXPECT_EQ(figure->GetDrawing().GetSize(), wxSize(400, 300));
    const wxRect picture = figure->PictureRect();
    // A 400 by 300 drawing has the ratio 4:3, so width * 3 / height should be 4.
    EXPECT_NEAR(picture.width * 3.0 / picture.height, 4.0, 0.05);
    // The keyboard stays with the question.
    EXPECT_EQ(wxGetTopLevelParent(wxWindow::FindFocus()), question);

    // Pressed again, the same window comes to the front with the keyboard.
    question->SetFocus();
    Click(View().Button(L"View Diagram"));
    Flush();
    ASSERT_EQ(figures().size(), 1u);
    EXPECT_EQ(figures().front(), figure);
    // The focused control's parent is the figure window, so the focus moved there.
    EXPECT_EQ(wxWindow::FindFocus()->GetParent(), figure);

    // The picture follows the window's size, in its own proportions.
    figure->SetClientSize(figure->GetClientSize() * 2 + wxSize(0, 100));
    Flush();
    const wxRect larger = figure->PictureRect();
    EXPECT_GT(larger.width, picture.width * 2);
    EXPECT_NEAR(larger.width * 3.0 / larger.height, 4.0, 0.05);

    // Escape sent as a key hook event to the figure window closes it and gives the keyboard back
    // to the question.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(figure);
    figure->HandleWindowEvent(escape);
    Flush();
    EXPECT_TRUE(figures().empty());
    EXPECT_EQ(wxGetTopLevelParent(wxWindow::FindFocus()), question);
    EXPECT_EQ(question->GetRect(), question_at);
    EXPECT_EQ(GtkWarnings(), warnings);
}

// DrawingBounds finds the rectangle of ink, leaving out a margin that is near-white or fully
// transparent.
TEST(FigureDrawing, TheMarginIsNotShown) {
    const auto page = [](int width, int height, const wxRect& ink, bool transparent) {
        wxImage image(width, height);
        // The paper is not pure white; 250, 252, 255 must still count as margin.
        image.SetRGB(wxRect(0, 0, width, height), 250, 252, 255); // nearly white paper
        // A transparent page has alpha 0 everywhere except on the ink, which gets alpha 255.
        if (transparent) {
            image.InitAlpha();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    image.SetAlpha(x, y, 0);
        }
        if (!ink.IsEmpty()) {
            image.SetRGB(ink, 20, 20, 20);
            for (int y = ink.y; transparent && y <= ink.GetBottom(); ++y)
                for (int x = ink.x; x <= ink.GetRight(); ++x)
                    image.SetAlpha(x, y, 255);
        }
        return image;
    };
    // A drawing touching the edges or a single dot in the last corner is kept whole; a blank page
    // gives the whole image.
    const struct {
        const char* what;
        wxImage image;
        wxRect drawing;
    } cases[] = {
        {"white margin", page(180, 120, wxRect(48, 30, 81, 67), false), wxRect(48, 30, 81, 67)},
        {"transparent margin", page(180, 120, wxRect(0, 5, 10, 10), true), wxRect(0, 5, 10, 10)},
        {"drawing to the edges", page(50, 40, wxRect(0, 0, 50, 40), false), wxRect(0, 0, 50, 40)},
        {"one dot", page(50, 40, wxRect(49, 39, 1, 1), false), wxRect(49, 39, 1, 1)},
        {"blank page", page(50, 40, wxRect(), false), wxRect(0, 0, 50, 40)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FigureWindow::DrawingBounds(c.image), c.drawing) << c.what;
}

// Arrange places a figure beside the question when one side has room and otherwise over it,
// keeping the choices and buttons visible and the question text where it can.
TEST(FigurePlace, BesideTheQuestionWhereASideHasRoom) {
    const wxSize frame(24, 24);
    // The published Technician figures without their margins.
    const wxSize t1(813, 670), t2(1408, 610);
    // A question window centred on a 1024-pixel screen, and what must stay in
    // view: its choices and buttons, and where it can, the question and the title.
    const wxRect centred(187, 80, 650, 600);
    // The choices and buttons of a centred question window, which must never be covered.
    const std::vector<wxRect> keep = {wxRect(199, 330, 300, 130), wxRect(199, 130, 200, 34),
                                      wxRect(437, 240, 150, 34), wxRect(437, 540, 150, 34),
                                      wxRect(405, 630, 214, 34)};
    // The question text first, then the title; only the first is checked to stay uncovered.
    const std::vector<wxRect> texts = {wxRect(199, 190, 330, 40), wxRect(400, 84, 224, 20)};
    struct Case {
        const char* what;
        wxRect area;
        wxRect question;
        wxSize image;
        bool covers_question;
    };
    const Case cases[] = {
        {"wide screen: beside, on the right", wxRect(0, 0, 1920, 1080), wxRect(100, 100, 650, 600),
         t1, false},
        {"room on the left only", wxRect(0, 0, 1920, 1080), wxRect(1200, 100, 650, 600), t1, false},
        {"1366 wide, centred: scaled to the room", wxRect(0, 0, 1366, 768),
         wxRect(358, 80, 650, 600), t1, false},
        {"work area not at the origin", wxRect(0, 32, 1366, 736), wxRect(0, 40, 650, 600), t1,
         false},
        {"1024 wide, centred: over the question", wxRect(0, 0, 1024, 768), centred, t2, true},
        {"1024 wide, a taller figure", wxRect(0, 0, 1024, 768), centred, t1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double preferred = FigureWindow::PreferredScale(c.image);
        const double least = FigureWindow::LeastScale();
        // preferred is the figure's preferred scale and least is the smallest legible one;
        // placed.scale must lie between them.
        const auto placed = FigureWindow::Arrange(c.area, c.question, keep, texts, c.image, frame,
                                                  preferred, least);
        EXPECT_TRUE(c.area.Contains(placed.figure));
        EXPECT_EQ(placed.figure.Intersects(c.question), c.covers_question);
        for (const wxRect& part : keep)
            EXPECT_FALSE(c.covers_question && placed.figure.Intersects(part));
        // Over the question, the question stays readable where it can.
        EXPECT_FALSE(c.covers_question && placed.figure.Intersects(texts.front()));
        EXPECT_GE(placed.scale, least - 1e-9);
        EXPECT_LE(placed.scale, preferred + 1e-9);
        // The window is the scaled image plus the frame's 24 pixels each way, within a pixel of
        // rounding.
        EXPECT_NEAR(placed.figure.width, c.image.x * placed.scale + frame.x, 1.0);
        EXPECT_NEAR(placed.figure.height, c.image.y * placed.scale + frame.y, 1.0);
        if (!c.covers_question) {
            // As large as the room beside allows, up to the preferred scale.
            const int room =
                std::max(c.area.GetRight() - c.question.GetRight(), c.question.x - c.area.x) - 12;
            // Beside the question the figure is either at its preferred scale or as wide as that
            // room.
            EXPECT_TRUE(placed.scale >= preferred - 1e-9 || placed.figure.width >= room - 1)
                << placed.scale << " " << placed.figure.width << " of " << room;
        }
    }
    // Small figures are enlarged, large ones not.
    EXPECT_GT(FigureWindow::PreferredScale(wxSize(395, 366)), 1.4);
    EXPECT_EQ(FigureWindow::PreferredScale(wxSize(826, 540)), 1.0);
    // Without room anywhere: the legible minimum, still on the screen.
    const auto cramped = FigureWindow::Arrange(wxRect(0, 0, 800, 600), wxRect(0, 0, 800, 600),
                                               {wxRect(0, 0, 800, 600)}, {}, t2, frame, 1.0, 0.35);
    EXPECT_DOUBLE_EQ(cramped.scale, 0.35);
    EXPECT_TRUE(wxRect(0, 0, 800, 600).Contains(cramped.figure));
}

TEST(TextSize, TheDesktopsWhenLarger) {
    const int desktop = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize();
    // At least 12 points: a desktop font of 10 points gives 12, one of 14 gives 14.
    EXPECT_EQ(QuestionFrame::TextFont(wxFONTWEIGHT_NORMAL).GetPointSize(), std::max(12, desktop));
    EXPECT_EQ(QuestionFrame::TextFont(wxFONTWEIGHT_BOLD).GetWeight(), wxFONTWEIGHT_BOLD);
}

TEST(KeepInside, MovesInAndShrinksOnlyWhatCannotFit) {
    // The area runs from x 0 to 1023 and from y 30 to 767.
    const wxRect area(0, 30, 1024, 738);
    const struct {
        wxRect rect;
        wxRect kept;
    } cases[] = {
        {wxRect(10, 40, 600, 500), wxRect(10, 40, 600, 500)},
        {wxRect(700, 40, 600, 500), wxRect(424, 40, 600, 500)},
        {wxRect(-50, 0, 600, 500), wxRect(0, 30, 600, 500)},
        {wxRect(500, 600, 600, 500), wxRect(424, 268, 600, 500)},
        {wxRect(-10, -10, 2000, 2000), wxRect(0, 30, 1024, 738)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuestionFrame::KeepInside(c.rect, area), c.kept);
}

TEST_F(QuestionWindow, OneFigureFollowsTheTestAndEndsWithIt) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // The same blank 300 by 200 image saved under both figure names.
    wxImage drawing(300, 200);
    for (const char* name : {"K2-1", "K1"})
        ASSERT_TRUE(drawing.SaveFile(
            wxString::FromUTF8(data.ImagesDir() + "/2030-" + name + ".png"), wxBITMAP_TYPE_PNG));
    // K2A02 and K1A02 have figures, K1A01 and K1B01 have none, and K2A02 comes again as the fourth
    // question.
    Begin({"K2A02", "K1A02", "K1A01", "K2A02", "K1B01"});
    const auto figures = [] { return TopWindowsOf<FigureWindow>(); };
    // On the last question there is no Next, so the helper clicks Get Results instead.
    const auto next = [this] {
        Click(View().Button(View().Button(L"Next") ? L"Next" : L"Get Results"));
        Flush();
    };
    Click(View().Button(L"View Diagram"));
    Flush();
    ASSERT_EQ(figures().size(), 1u);
    const wxRect first_place = figures()[0]->GetRect();
    EXPECT_EQ(wxGetTopLevelParent(wxWindow::FindFocus()), CurrentQuestion());
    // A choice key pressed in the figure window answers the question.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = 'B';
    key.SetEventObject(figures()[0]);
    figures()[0]->HandleWindowEvent(key);
    EXPECT_EQ(Record(1).users_answer, 1);

    next(); // the next question's figure, in the same window
    ASSERT_EQ(figures().size(), 1u);
    EXPECT_EQ(figures()[0]->GetTitle(), L"K1");
    EXPECT_EQ(wxGetTopLevelParent(wxWindow::FindFocus()), CurrentQuestion());
    next(); // no figure: it closes
    EXPECT_TRUE(figures().empty());
    next(); // and it does not open by itself
    EXPECT_TRUE(figures().empty());
    Click(View().Button(L"View Diagram"));
    Flush();
    ASSERT_EQ(figures().size(), 1u);
    // The figure opened again on the fourth question lands where the first one did.
    EXPECT_EQ(figures()[0]->GetRect(), first_place); // placed by the same rule
    Key(WXK_ESCAPE);                                 // Escape in the question window closes it
    EXPECT_TRUE(figures().empty());

    // Open at the end, it closes with the test and keeps nothing running.
    Click(View().Button(L"View Diagram"));
    next();
    ASSERT_EQ(figures().size(), 0u); // the fifth question has none
    Click(View().Button(L"Previous"));
    Flush();
    Click(View().Button(L"View Diagram"));
    Flush();
    ASSERT_EQ(figures().size(), 1u);
    // Closing the question window asks for confirmation, answered Yes; the figure closes with it
    // and the results window is left alone.
    wxTEST_DIALOG(CurrentQuestion()->Close(), MessageBox(nullptr, wxID_YES));
    Flush();
    ASSERT_EQ(TopWindows().size(), 1u);
    auto* results = dynamic_cast<ResultsFrame*>(TopWindows()[0]);
    ASSERT_NE(results, nullptr);
    // Done on the results window closes it too, leaving no top-level window.
    Click(FindByLabel(results, L"Done"));
    Flush();
    EXPECT_TRUE(TopWindows().empty());
}
