/*
 * Checks the dialog that chooses how a new test is drawn from a pool: which of its five radio
 * choices is set, which controls each choice enables, when OK is refused with a message box, and
 * how a needs-work file is picked. Before each test, the fixture writes the small sample pool to a
 * scratch folder and reads it. It then builds the dialog over that exam and finds its controls by
 * kind or by label. Tests drive the dialog with GuiTest's simulated input. Nested modal dialogs
 * are answered by wxTEST_DIALOG hooks, while the dialog's own modal loop runs through RunModal.
 */
#include "GuiTest.h"

#include "ExamTxt.h"

#include <wx/button.h>
#include <wx/textctrl.h>

namespace {

class FormatDialogTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        const std::string pool = data.Write("pool.txt", SmallPool());
        exam = reader.readTxtFile(pool);
        // The dialog is never deleted here; GuiTest::TearDown destroys every top-level window,
        // this one included.
        dialog = new FormatDialog(&exam);
        radios = FindAll<wxRadioButton>(dialog);
        // The tests index the radios in this order: sample, all questions, topic, needs-work list,
        // review.
        ASSERT_EQ(radios.size(), 5u);
        list = FindFirst<wxListBox>(dialog);
        file_text = FindFirst<wxTextCtrl>(dialog);
        file_label = FindByLabel(dialog, L"Needs-Work File Name:");
        file_button = FindByLabel(dialog, L"...");
        // The cast yields null if the label belongs to some other kind of control, and the
        // assertion below then fails.
        shuffle = dynamic_cast<wxCheckBox*>(FindByLabel(dialog, L"Shuffle Questions"));
        ok = FindByLabel(dialog, L"OK");
        // A fatal failure in SetUp stops googletest from running the test body, so no test
        // dereferences a control that was not found.
        ASSERT_TRUE(list && file_text && file_label && file_button && shuffle && ok);
    }

    // Which controls are enabled, in the order list, file row, shuffle box.
    std::vector<bool> Enabled() const {
        return {list->IsEnabled(), file_label->IsEnabled(), file_text->IsEnabled(),
                file_button->IsEnabled(), shuffle->IsEnabled()};
    }

    TempDir data;
    ExamTxt reader;
    // The dialog holds this exam by address, so the exam must outlive the dialog until TearDown.
    Exam exam;
    FormatDialog* dialog = nullptr;
    std::vector<wxRadioButton*> radios;
    wxListBox* list = nullptr;
    wxTextCtrl* file_text = nullptr;
    wxWindow* file_label = nullptr;
    wxWindow* file_button = nullptr;
    wxCheckBox* shuffle = nullptr;
    wxWindow* ok = nullptr;
};

} // namespace

TEST_F(FormatDialogTest, OpensOnTheSampleExam) {
    EXPECT_EQ(dialog->GetTitle(), L"Kestrel \u2014 New Test");
    // Each subelement with its designator, as the results and the progress name it.
    EXPECT_EQ(list->GetString(1), L"K2 Rules");
    EXPECT_TRUE(radios[0]->GetValue());
    EXPECT_EQ(radios[0]->GetLabel(), L"Sample exam");
    EXPECT_EQ(radios[1]->GetLabel(), L"All questions");
    EXPECT_EQ(radios[2]->GetLabel(), L"All from topic:");
    EXPECT_EQ(radios[3]->GetLabel(), L"Use Needs-Work List");
    EXPECT_EQ(radios[4]->GetLabel(), L"Review what is due");
    // Under the sample format the list, the whole file row and the shuffle box are all disabled.
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false, false}));
    // Without a study history nothing is shown of it, and nothing can be reviewed.
    EXPECT_FALSE(radios[4]->IsEnabled());
    EXPECT_FALSE(FindByLabel(dialog, L"Progress\u2026")->IsEnabled());
    EXPECT_NE(FindByLabel(dialog, L"No study history is kept during this run."), nullptr);
    EXPECT_TRUE(shuffle->GetValue());
    EXPECT_EQ(dialog->GetFormat(), FormatDialog::SAMPLE);
    EXPECT_TRUE(dialog->Shuffle());
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetString(0), L"K1 Station Lore");
    EXPECT_EQ(list->GetString(2), L"K0 Safety");
    // No topic is preselected, so the topic format stays incomplete until the user picks one.
    EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(list->HasFlag(wxLB_ALWAYS_SB));
    EXPECT_EQ(dialog->GetFont().GetPointSize(), 12);
    EXPECT_EQ(list->GetFont().GetPointSize(), 12);
}

TEST_F(FormatDialogTest, FourStates) {
    Select(radios[1]);
    EXPECT_EQ(dialog->GetFormat(), FormatDialog::ALL);
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false, true}));
    // Toggle refuses a disabled box, so it can only run once a format other than sample has
    // enabled it.
    Toggle(shuffle);
    EXPECT_FALSE(dialog->Shuffle());

    Select(radios[2]);
    EXPECT_EQ(dialog->GetFormat(), FormatDialog::TOPIC);
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, false, false, true}));
    EXPECT_FALSE(dialog->Shuffle()); // the tick is kept

    Select(radios[3]);
    EXPECT_EQ(dialog->GetFormat(), FormatDialog::WORK_LIST);
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, true, true, true, true}));

    // Returning to sample disables every control again, and Shuffle() then reports true even
    // though the box was left unticked above.
    Select(radios[0]);
    EXPECT_EQ(dialog->GetFormat(), FormatDialog::SAMPLE);
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false, false}));
    EXPECT_TRUE(dialog->Shuffle()); // a sample exam is always shuffled
}

TEST_F(FormatDialogTest, OkIsRefusedUntilTheChoiceIsComplete) {
    // Refused means the dialog stays open: it never tries to end its loop,
    // and says what is missing.
    Shown no_topic, no_file;
    Select(radios[2]);
    // The click must open exactly one message box; the hook answers it with OK and copies its
    // texts into no_topic.
    wxTEST_DIALOG(Click(ok), MessageBox(&no_topic));
    EXPECT_EQ(no_topic.title, L"No Topic Chosen");
    EXPECT_EQ(no_topic.message, L"No Topic Chosen");
    EXPECT_EQ(no_topic.extended, L"Choose a topic in the list under \"All from topic:\".");
    Select(radios[3]);
    wxTEST_DIALOG(Click(ok), MessageBox(&no_file));
    EXPECT_EQ(no_file.title, L"No Needs-Work File Chosen");
    EXPECT_EQ(no_file.message, L"No Needs-Work File Chosen");
    EXPECT_EQ(no_file.extended,
              L"Choose a needs-work file with the \"...\" button under \"Use Needs-Work List\".");
    // Neither refusal ended the dialog, so it still has the return code it started with.
    EXPECT_EQ(dialog->GetReturnCode(), 0);

    // Picking list entry 1 selects the second subelement, whose topic is "Rules".
    Select(radios[2]);
    Select(list, 1);
    EXPECT_EQ(dialog->GetTopic(), "Rules");
    Select(radios[1]);
    EXPECT_EQ(dialog->GetTopic(), "Rules"); // remembered while another format is chosen
    // The all-questions format needs nothing more, so this OK is accepted and ends the real modal
    // loop.
    const int result = RunModal(dialog, [&] { Click(ok); });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog->GetFormat(), FormatDialog::ALL);
}

TEST_F(FormatDialogTest, TopicIsReturnedWhenChosen) {
    const int result = RunModal(dialog, [&] {
        Select(radios[2]);
        // A null Shown means the hook answers the box without recording its texts.
        wxTEST_DIALOG(Click(ok), MessageBox(nullptr)); // refused: nothing chosen yet
        Select(list, 2);
        // This click ends the loop; without it RunModal would end the dialog itself with
        // wxID_ABORT.
        Click(ok);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog->GetFormat(), FormatDialog::TOPIC);
    EXPECT_EQ(dialog->GetTopic(), "Safety");
}

TEST_F(FormatDialogTest, NeedsWorkFileIsChosenInAFileDialog) {
    const std::string list_file = data.Write("worklist.txt", "K1A01\n");
    Select(radios[3]);
    Shown shown;
    wxTEST_DIALOG(Click(file_button), FileChoice(list_file, wxID_OK, &shown));
    EXPECT_EQ(shown.message, L"Select a Needs-Work File");
    // The file hook stores the dialog's wildcard in the title field.
    EXPECT_EQ(shown.title, L"*.txt");
    EXPECT_EQ(dialog->GetWorkListFilename(), list_file);
    EXPECT_EQ(file_text->GetValue(), wxString::FromUTF8(list_file));

    // Cancelling a second choice keeps the first.
    wxTEST_DIALOG(Click(file_button), FileChoice(data.path() + "/other.txt", wxID_CANCEL));
    EXPECT_EQ(dialog->GetWorkListFilename(), list_file);

    // Leaving the needs-work format and coming back must not clear the chosen file.
    Select(radios[0]);
    Select(radios[3]);
    EXPECT_EQ(file_text->GetValue(), wxString::FromUTF8(list_file));
    EXPECT_EQ(RunModal(dialog, [&] { Click(ok); }), wxID_OK);
    EXPECT_EQ(dialog->GetFormat(), FormatDialog::WORK_LIST);
}

TEST_F(FormatDialogTest, FileButtonSaysWhatItDoes) {
    EXPECT_EQ(file_button->GetToolTipText(), L"Choose a needs-work file");
}

TEST_F(FormatDialogTest, CancelEndsTheDialog) {
    EXPECT_EQ(RunModal(dialog, [&] { Click(FindByLabel(dialog, L"Cancel")); }), wxID_CANCEL);
}

TEST_F(FormatDialogTest, LayoutOfTheFileRowAndButtons) {
    dialog->Layout();
    const wxRect text = file_text->GetRect();
    const wxRect button = file_button->GetRect();
    // The +1 turns the text's last pixel into the first pixel past it, leaving a 6-pixel gap; for
    // example, a text ending at x=199 puts the button at x=206.
    EXPECT_EQ(text.GetRight() + 1 + 6, button.GetLeft()); // the text takes the rest of the row
    EXPECT_GE(text.GetWidth(), list->GetSize().GetWidth() / 2);
    // As in the pool dialog: Progress… at the left, Cancel then OK at the right.
    const wxRect progress = FindByLabel(dialog, L"Progress\u2026")->GetRect();
    const wxRect cancel = FindByLabel(dialog, L"Cancel")->GetRect();
    const wxRect ok_rect = ok->GetRect();
    EXPECT_LT(progress.GetRight(), cancel.GetLeft());
    EXPECT_LT(cancel.GetRight(), ok_rect.GetLeft());
    // The button row has a 12-pixel margin at both the left and the right edge of the client area.
    EXPECT_EQ(progress.GetLeft(), 12);
    EXPECT_EQ(ok_rect.GetRight() + 1 + 12, dialog->GetClientSize().GetWidth());
    EXPECT_EQ(progress.GetTop(), ok_rect.GetTop());
    // After Layout the dialog cannot be shrunk below the size it opened at.
    EXPECT_EQ(dialog->GetMinSize(), dialog->GetSize());
}
