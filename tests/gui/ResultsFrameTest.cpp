/*
 * Drives the results window through its own controls to check the score lines, the sorted
 * needs-work list and saving that list to a file. The fixture sets the question counters and the
 * shared work list on UserQuestion before it builds each frame, because the frame reads them when
 * it is constructed. Dialogs are answered through wxTEST_DIALOG, so each save runs the real button
 * handler and file chooser. The later tests call ResultsFrame::WriteWorkListFile directly and
 * cover files, links, FIFOs, permissions and a file-size limit. They check that a failed save
 * reports the reason and keeps the old contents.
 */
#include "GuiTest.h"

#include "Accessibility.h"
#include "ExamTxt.h"
#include "ResultsFrame.h"
#include "UserQuestion.h"

#include <wx/button.h>
#include <wx/statbox.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Fixture that opens a ResultsFrame over a chosen score and reads back its labels and list.
class Results : public GuiTest {
protected:
    // A window for a test of `total` questions, `answered` of them answered.
    ResultsFrame* Open(FormatDialog::Formats format, int correct, int answered,
                       std::vector<std::string> worklist = {}, int total = -1) {
        // A negative total means every question was answered, so the total is the answered count.
        UserQuestion::total_num = total < 0 ? answered : total;
        UserQuestion::total_correct = correct;
        UserQuestion::total_answered = answered;
        *UserQuestion::GetWorkList() = std::move(worklist);
        // The counters above are static and shared, so they must be set before this constructor
        // runs. Each call overwrites whatever the previous test left in them.
        auto* frame = new ResultsFrame(test, format);
        frame->Show(true);
        return frame;
    }

    // The first static text in the frame holds the score line, and the second holds the counts.
    static wxString ScoreLine(ResultsFrame* frame) {
        return FindAll<wxStaticText>(frame).at(0)->GetLabel();
    }

    // Returns an empty vector when the frame has no list box, which is the case when nothing needs
    // work.
    static std::vector<std::string> Listed(ResultsFrame* frame) {
        std::vector<std::string> names;
        if (auto* list = FindFirst<wxListBox>(frame))
            for (const wxString& name : list->GetStrings())
                names.push_back(name.utf8_string());
        return names;
    }

    // Saves through the window's own button and file dialog.
    void Save(ResultsFrame* frame, const std::string& chosen) {
        // Clicks the save button and answers the file dialog that click opens with `chosen` as the
        // picked path.
        wxTEST_DIALOG(Click(FindByLabel(frame, L"Save Needs-Work List")), FileChoice(chosen));
    }

    // Questions handed to every frame this fixture opens. It stays empty because only the counters
    // matter here.
    std::vector<UserQuestion> test;
    // Temporary folder that the save tests write into.
    TempDir dir;
};

} // namespace

// Each case gives a format, the counters and the two lines the frame must show.
TEST_F(Results, ScoreLines) {
    struct Case {
        FormatDialog::Formats format;
        int correct;
        int answered;
        int total;
        const wchar_t* line;
        const wchar_t* counts;
    };
    // The sample cases bracket the pass mark: 74.0 % passes and 72.0 % fails. 26 of 35 is 74.28,
    // shown as 74.3. In a sample exam the divisor is the total: 1 right of 10, with one answered,
    // shows 10.0 %. Other formats divide by the answered count instead, so 2 of 3 answered out of
    // 5 gives 66.7 %.
    const Case cases[] = {
        {FormatDialog::SAMPLE, 26, 35, 35, L"You passed with 74.3 %",
         L"26 of 35 right, all answered"},
        {FormatDialog::SAMPLE, 37, 50, 50, L"You passed with 74.0 %",
         L"37 of 50 right, all answered"},
        {FormatDialog::SAMPLE, 36, 50, 50, L"You failed with 72.0 %",
         L"36 of 50 right, all answered"},
        {FormatDialog::SAMPLE, 0, 0, 35, L"You failed with 0.0 %",
         L"0 of 35 right, 35 not answered"},
        {FormatDialog::SAMPLE, 35, 35, 35, L"You passed with 100.0 %",
         L"35 of 35 right, all answered"},
        // In a sample exam a question left unanswered counts as wrong.
        {FormatDialog::SAMPLE, 1, 1, 10, L"You failed with 10.0 %",
         L"1 of 10 right, 9 not answered"},
        {FormatDialog::SAMPLE, 26, 33, 35, L"You passed with 74.3 %",
         L"26 of 35 right, 2 not answered"},
        {FormatDialog::SAMPLE, 25, 25, 35, L"You failed with 71.4 %",
         L"25 of 35 right, 10 not answered"},
        {FormatDialog::SAMPLE, 37, 37, 50, L"You passed with 74.0 %",
         L"37 of 50 right, 13 not answered"},
        // Other tests score the answers given, and say so.
        {FormatDialog::ALL, 2, 3, 3, L"Final Score is 66.7 %", L"2 of 3 right, all answered"},
        {FormatDialog::ALL, 2, 3, 5, L"Final Score is 66.7 %",
         L"2 of the 3 answered right; 2 not answered"},
        {FormatDialog::TOPIC, 6, 26, 40, L"Final Score is 23.1 %",
         L"6 of the 26 answered right; 14 not answered"},
        {FormatDialog::TOPIC, 0, 1, 1, L"Final Score is 0.0 %", L"0 of 1 right, all answered"},
        {FormatDialog::WORK_LIST, 0, 0, 4, L"Final Score is 0.0 %", L"4 not answered"},
    };
    // Each frame is destroyed and the events are flushed before the next case, so every case finds
    // only its own frame.
    for (const Case& c : cases) {
        ResultsFrame* frame = Open(c.format, c.correct, c.answered, {}, c.total);
        EXPECT_EQ(ScoreLine(frame), c.line);
        // The score line is streamed with a failed check, which identifies the case.
        EXPECT_EQ(FindAll<wxStaticText>(frame).at(1)->GetLabel(), c.counts) << c.line;
        // The score line is expected in bold.
        EXPECT_EQ(FindAll<wxStaticText>(frame).at(0)->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(frame->GetTitle(), L"Results");
        frame->Destroy();
        Flush();
    }
}

TEST_F(Results, NeedsWorkListIsSortedOnceEach) {
    // The list holds duplicates in no order, to show that the frame sorts them and keeps each name
    // once.
    ResultsFrame* frame =
        Open(FormatDialog::ALL, 1, 2, {"K2A01", "K1B01", "K2A01", "K0A01", "K1A02", "K1B01"});
    EXPECT_EQ(Listed(frame), (std::vector<std::string>{"K0A01", "K1A02", "K1B01", "K2A01"}));
    // The frame takes the shared work list and leaves it empty.
    EXPECT_TRUE(UserQuestion::GetWorkList()->empty()); // handed over to the window
    EXPECT_NE(FindFirst<wxStaticBox>(frame), nullptr);

    auto* list = FindFirst<wxListBox>(frame);
    // The list is for reading only, so a selection is expected not to stick.
    Select(list, 2);
    EXPECT_EQ(list->GetSelection(), wxNOT_FOUND); // for reading only

    // Done should close the frame, leaving no top-level windows after the flush.
    Click(FindByLabel(frame, L"Done"));
    Flush();
    EXPECT_TRUE(TopWindows().empty());
}

TEST_F(Results, NoListWithoutNeedsWork) {
    ResultsFrame* frame = Open(FormatDialog::ALL, 3, 3);
    EXPECT_EQ(FindFirst<wxListBox>(frame), nullptr);
    // Without needs-work names there is no list, no save button and no surrounding box, but Done
    // is still there.
    EXPECT_EQ(FindByLabel(frame, L"Save Needs-Work List"), nullptr);
    EXPECT_EQ(FindFirst<wxStaticBox>(frame), nullptr);
    EXPECT_NE(FindByLabel(frame, L"Done"), nullptr);
}

TEST_F(Results, OpensWithTheKeyboardOffDoneAndSaysTheScore) {
    ResultsFrame* frame = Open(FormatDialog::TOPIC, 6, 26, {"T1A01"}, 40);
    // Runs the events the frame posts once it is shown, which is where the focus gets set.
    wxTheApp->ProcessPendingEvents(); // what the window does once shown
    // Without the application there is no New Test: the list's button first.
    EXPECT_EQ(wxWindow::FindFocus(), FindByLabel(frame, L"Save Needs-Work List"));
    // Done is not the default button, so a stray Enter keypress does not close the window.
    EXPECT_NE(frame->GetDefaultItem(), FindByLabel(frame, L"Done"));
    wxStaticText* score = FindAll<wxStaticText>(frame).at(0);
    // The score label is marked as a notification. Its accessible name joins both lines, each
    // ending in a period.
    EXPECT_TRUE(Accessibility::IsNotification(score));
    EXPECT_EQ(Accessibility::GetName(score),
              L"Final Score is 23.1 %. 6 of the 26 answered right; 14 not answered.");
    EXPECT_EQ(Accessibility::GetName(FindFirst<wxListBox>(frame)), L"Needs-Work List");
}

TEST_F(Results, SavedListReadsBackInOrder) {
    ResultsFrame* frame = Open(FormatDialog::ALL, 0, 3, {"K2A01", "K1A01", "K0B02"});
    // The chosen name has no ending, so ".txt" is added.
    Save(frame, dir.path() + "/needs work");
    // The names are written sorted, one per line, with a trailing newline.
    EXPECT_EQ(ReadWholeFile(dir.path() + "/needs work.txt"), "K0B02\nK1A01\nK2A01\n");

    // Read back as the source of a later test, in the file's order.
    DataDir data;
    data.WritePool("Pool", SmallPool());
    App().SetPaths(data.BinDir());
    App().ReadTstFile("Pool");
    // The file is read back against a small pool, and the questions must come back in the file's
    // line order.
    const auto test = App().ReadWorkListFile(dir.path() + "/needs work.txt", false);
    ASSERT_EQ(test->size(), 3u);
    EXPECT_EQ((*test)[0].question.name, "K0B02");
    EXPECT_EQ((*test)[1].question.name, "K1A01");
    EXPECT_EQ((*test)[2].question.name, "K2A01");
}

TEST_F(Results, TxtEndingIsAddedUnlessPresent) {
    ResultsFrame* frame = Open(FormatDialog::ALL, 0, 1, {"K1A01"});
    // Only an exact lowercase ".txt" ending is kept. "upper.TXT" and "other.dat" both get ".txt"
    // added.
    Save(frame, dir.path() + "/plain.txt");
    Save(frame, dir.path() + "/upper.TXT");
    Save(frame, dir.path() + "/other.dat");
    EXPECT_EQ(ReadWholeFile(dir.path() + "/plain.txt"), "K1A01\n");
    EXPECT_TRUE(FileExists(dir.path() + "/upper.TXT.txt"));
    EXPECT_TRUE(FileExists(dir.path() + "/other.dat.txt"));
    EXPECT_FALSE(FileExists(dir.path() + "/upper.TXT"));
    // Exactly three files remain: the three lists, with no temporary files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              3); // no temporary files left behind
}

TEST_F(Results, AddedEndingAsksBeforeReplacing) {
    // An existing "list.txt" is only reached through the added ending. The test checks that this
    // still triggers the replace prompt.
    const std::string existing = dir.Write("list.txt", "OLD\n");
    ResultsFrame* frame = Open(FormatDialog::ALL, 0, 1, {"K1A01"});
    Shown asked;
    wxTEST_DIALOG(Click(FindByLabel(frame, L"Save Needs-Work List")),
                  FileChoice(dir.path() + "/list"), MessageBox(&asked, wxID_NO));
    EXPECT_EQ(ReadWholeFile(existing), "OLD\n");
    EXPECT_EQ(asked.message,
              L"A file named \"list.txt\" already exists. Do you want to replace it?");

    // The same save answered Yes overwrites the file.
    wxTEST_DIALOG(Click(FindByLabel(frame, L"Save Needs-Work List")),
                  FileChoice(dir.path() + "/list"), MessageBox(nullptr, wxID_YES));
    EXPECT_EQ(ReadWholeFile(existing), "K1A01\n");
}

TEST_F(Results, CancelledSaveWritesNothing) {
    ResultsFrame* frame = Open(FormatDialog::ALL, 0, 1, {"K1A01"});
    wxTEST_DIALOG(Click(FindByLabel(frame, L"Save Needs-Work List")),
                  FileChoice(dir.path() + "/list.txt", wxID_CANCEL));
    EXPECT_FALSE(FileExists(dir.path() + "/list.txt"));
}

TEST_F(Results, FailedSaveIsReportedAndTheWindowStays) {
    // Sets up one target per failure: a directory, a device, a FIFO, a link to the FIFO, a
    // read-only file in a read-only folder, and a new name in that folder.
    std::filesystem::create_directory(dir.path() + "/folder.txt");
    std::filesystem::create_symlink("/dev/full", dir.path() + "/full.txt");
    ASSERT_EQ(mkfifo((dir.path() + "/fifo.txt").c_str(), 0666), 0);
    std::filesystem::create_symlink("fifo.txt", dir.path() + "/to-fifo.txt");
    const std::string locked = dir.path() + "/locked";
    std::filesystem::create_directory(locked);
    const std::string existing = dir.Write("locked/list.txt", "OLD\n");
    chmod(existing.c_str(), 0444);
    chmod(locked.c_str(), 0555);
    // Lets other users reach the temporary folder after privileges are dropped below.
    chmod(dir.path().c_str(), 0755);
    struct Case {
        std::string path;
        std::string reason;
    };
    // A FIFO or a device is refused before it is opened: writing into a FIFO
    // would wait for a reader for ever.
    const Case cases[] = {
        {dir.path() + "/folder.txt", std::strerror(EISDIR)},
        {dir.path() + "/full.txt", "not a regular file"},
        {dir.path() + "/fifo.txt", "not a regular file"},
        {dir.path() + "/to-fifo.txt", "not a regular file"},
        {existing, std::strerror(EACCES)},
        {locked + "/new.txt", std::strerror(EACCES)},
    };
    ResultsFrame* frame = Open(FormatDialog::ALL, 0, 1, {"K1A01"});
    // As a user, to whom permissions apply.
    AsUnprivilegedUser user;
    ASSERT_TRUE(user.Active());
    // After each failure the error dialog names the path and the reason, and the list and its save
    // button stay usable.
    for (const Case& c : cases) {
        Shown error;
        wxTEST_DIALOG(Click(FindByLabel(frame, L"Save Needs-Work List")), FileChoice(c.path),
                      MessageBox(&error));
        EXPECT_EQ(error.title, L"Error Saving Needs-Work File");
        EXPECT_EQ(error.message, wxString::FromUTF8(c.path + ": " + c.reason));
        EXPECT_EQ(Listed(frame), std::vector<std::string>{"K1A01"});
        EXPECT_TRUE(FindByLabel(frame, L"Save Needs-Work List")->IsEnabled());
    }
    // None of the failed attempts changed the read-only file or created the new one.
    EXPECT_EQ(ReadWholeFile(existing), "OLD\n");
    EXPECT_FALSE(FileExists(locked + "/new.txt"));
}

// The folder is read-only, but the file inside it is writable.
TEST_F(Results, FileTheUserMayWriteInAFolderTheyMayNotIsWrittenInPlace) {
    const std::string locked = dir.path() + "/locked";
    std::filesystem::create_directory(locked);
    const std::string existing = dir.Write("locked/list.txt", "OLD\n");
    chmod(existing.c_str(), 0666);
    chmod(locked.c_str(), 0555);
    chmod(dir.path().c_str(), 0755);
    ResultsFrame* frame = Open(FormatDialog::ALL, 0, 2, {"K1A01", "K2A02"});
    AsUnprivilegedUser user;
    ASSERT_TRUE(user.Active());
    // No new file can be created beside the target, so the list is written into the existing file
    // directly.
    Save(frame, existing);
    EXPECT_EQ(ReadWholeFile(existing), "K1A01\nK2A02\n");
    // The folder still holds only the one file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(locked),
                            std::filesystem::directory_iterator()),
              1);

    // When writing it in place fails half way, the user is told.
    rlimit old_limit;
    // A 4-byte size limit lets "OLD\n" exist, but "K1A01\n" (6 bytes) overflows during the write.
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = 4;
    // Ignoring SIGXFSZ makes the oversized write fail with EFBIG instead of killing the process.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    Shown error;
    wxTEST_DIALOG(Click(FindByLabel(frame, L"Save Needs-Work List")), FileChoice(existing),
                  MessageBox(&error));
    // The limit and the handler are restored right after the dialog, before any check can fail.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    // Written in place, a failed write may leave a partial file, so the message tells the user to
    // save again.
    EXPECT_EQ(error.message,
              wxString::FromUTF8(existing + ": " + std::strerror(EFBIG) +
                                 " (the file may now be incomplete: save it again)"));
}

// Links whose targets do not exist yet, given as absolute, relative and a two-link chain, plus a
// link that points to itself.
TEST_F(Results, LinksWhoseFileIsGoneAreSavedThrough) {
    std::filesystem::create_directory(dir.path() + "/lists");
    std::filesystem::create_symlink(dir.path() + "/lists/absolute.txt", dir.path() + "/a.txt");
    std::filesystem::create_symlink("lists/relative.txt", dir.path() + "/r.txt");
    // A link to a link, the last one gone.
    std::filesystem::create_symlink("r2.txt", dir.path() + "/chain.txt");
    std::filesystem::create_symlink("lists/chained.txt", dir.path() + "/r2.txt");
    std::filesystem::create_symlink("loop.txt", dir.path() + "/loop.txt");
    const std::vector<std::string> names = {"K1A01"};
    for (const char* link : {"a.txt", "r.txt", "chain.txt"})
        EXPECT_EQ(ResultsFrame::WriteWorkListFile(dir.path() + "/" + link, names), "") << link;
    for (const char* link : {"a.txt", "r.txt", "chain.txt", "r2.txt"})
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/" + link)) << link;
    for (const char* file : {"absolute.txt", "relative.txt", "chained.txt"})
        EXPECT_EQ(ReadWholeFile(dir.path() + "/lists/" + file), "K1A01\n") << file;
    // The self-link cannot be resolved and reports ELOOP.
    EXPECT_EQ(ResultsFrame::WriteWorkListFile(dir.path() + "/loop.txt", names),
              std::strerror(ELOOP));
}

TEST_F(Results, WritingFailuresKeepWhatWasThere) {
    const std::vector<std::string> names = {"K1A01", "K2A02"};
    // A device is refused without being written, and a missing folder reports ENOENT.
    EXPECT_EQ(ResultsFrame::WriteWorkListFile("/dev/full", names), "not a regular file");
    EXPECT_EQ(ResultsFrame::WriteWorkListFile(dir.path() + "/missing/list.txt", names),
              std::strerror(ENOENT));

    // A write that fails half way leaves the old list as it was.
    const std::string existing = dir.Write("list.txt", "OLD\n");
    // The folder is writable here, so this write can go through a separate file. With the same
    // 4-byte limit, the failure must leave "OLD\n" in place.
    rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = 4;
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string error = ResultsFrame::WriteWorkListFile(existing, names);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(error, std::strerror(EFBIG));
    EXPECT_EQ(ReadWholeFile(existing), "OLD\n");
    // The folder still holds only the old list, with no temporary file left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);

    // A link keeps pointing at the saved list.
    std::filesystem::create_symlink(existing, dir.path() + "/link.txt");
    // Saving through a link to the existing list must keep the link and update its target.
    EXPECT_EQ(ResultsFrame::WriteWorkListFile(dir.path() + "/link.txt", names), "");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/link.txt"));
    EXPECT_EQ(ReadWholeFile(existing), "K1A01\nK2A02\n");
}

TEST_F(Results, FileChoosersStartAtHomeThenInTheLastFolderUsed) {
    ResultsFrame* frame = Open(FormatDialog::ALL, 0, 1, {"K1A01"});
    Shown first, second;
    // The first chooser opens in the home folder. The &first argument records the folder it opened
    // in.
    wxTEST_DIALOG(Click(FindByLabel(frame, L"Save Needs-Work List")),
                  FileChoice(dir.path() + "/list.txt", wxID_OK, &first));
    EXPECT_EQ(first.folder, wxGetHomeDir());
    // The chooser for a needs-work test opens where the list was saved.
    TempDir pool_dir;
    const std::string pool = pool_dir.Write("pool.txt", SmallPool());
    ExamTxt reader;
    Exam exam = reader.readTxtFile(pool);
    auto* dialog = new FormatDialog(&exam);
    // Selecting the fourth format choice enables the "..." chooser, which is expected to open in
    // the folder of the last save.
    Select(FindAll<wxRadioButton>(dialog).at(3));
    wxTEST_DIALOG(Click(FindByLabel(dialog, L"...")),
                  FileChoice(dir.path() + "/list.txt", wxID_OK, &second));
    EXPECT_EQ(second.folder, wxString::FromUTF8(dir.path()));
    // The dialog was created here without a parent, so the test destroys it.
    dialog->Destroy();
}
