/*
 * Tests the start-up path: finding the data folder from the executable's folder, reading the pool
 * catalogue into the pool dialog, loading the chosen pool, reporting catalogues and pools that
 * cannot be used, reading needs-work list files, and loading the icon bundle. The StartUp fixture
 * points the app's paths at a temporary DataDir before each test, so the catalogue and pool files
 * a test writes through `data` are the ones LoadPool reads. Dialogs are answered by the
 * wxTEST_DIALOG expectations in the order listed, so each list also fixes the order in which the
 * dialogs must open, and any unlisted dialog fails the test.
 */
#include "GuiTest.h"

#include "GuardedFile.h"
#include "IconResource.h"
#include "UserQuestion.h"

#include <cerrno>
#include <cstring>

namespace {

class StartUp : public GuiTest {
protected:
    // Runs the base set-up first, then aims every later path lookup at the temporary tree; a test
    // that needs other paths calls SetPaths again.
    void SetUp() override {
        GuiTest::SetUp();
        App().SetPaths(data.BinDir());
    }
    DataDir data;
};

// The title the pool dialog must show.
const std::string kMessage = "Select which license class question pool to use:";

// How the list shows SmallPool's edition today.
wxString SmallPoolStatus() {
    // Computed from today rather than written out, so the expected entry stays right as the date
    // moves on; it uses the same dash separator as the missing-file entry.
    return wxString::FromUTF8(" \xE2\x80\x94 " +
                              PoolEdition({2030, 7, 1}).Describe(PoolEdition::Today()));
}

} // namespace

TEST_F(StartUp, DataFolderIsBesideTheExecutable) {
    // The data path is built textually: "/opt/tool/bin" gives "/opt/tool/bin/../share/zorvane/",
    // with the ".." left unresolved and a trailing separator so file names can be appended
    // directly.
    App().SetPaths("/opt/tool/bin");
    EXPECT_EQ(App().DataPath(), "/opt/tool/bin/../share/zorvane/");
    EXPECT_EQ(App().GetSeparator(), "/");
}

TEST_F(StartUp, CataloguePreselectsTheLastEntryAndLoadsTheChosenPool) {
    // CRLF endings and an empty line: the empty line is dropped, leaving two entries, and no stray
    // carriage return may reach the entry text.
    data.WriteCatalogue("First\r\n\r\nThird\r\n");
    // Only First gets a pool file, so Third is listed as missing; choosing index 0 still loads
    // First, even though index 1 is preselected.
    data.WritePool("First", SmallPool());
    Shown shown;
    bool loaded = false;
    wxTEST_DIALOG(loaded = App().LoadPool(), PoolChoice(0, wxID_OK, &shown));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(shown.title, wxString::FromUTF8(kMessage));
    // The empty line names no pool.
    ASSERT_EQ(shown.items.size(), 2u);
    EXPECT_EQ(shown.items[0], L"First" + SmallPoolStatus());
    EXPECT_EQ(shown.items[1], wxString(L"Third \u2014 pool file missing"));
    // None is in force before 2030: the last is offered.
    EXPECT_EQ(shown.selection, 1);
    EXPECT_EQ(App().exam.name, "Kestrel");
    EXPECT_EQ(App().exam.question_num, 8);
}

TEST_F(StartUp, CancellingThePoolDialogEndsWithoutAMessage) {
    data.WriteCatalogue("First\n");
    data.WritePool("First", SmallPool());
    bool loaded = true;
    // No MessageBox expectation is given, so the test fails if cancelling shows any message.
    wxTEST_DIALOG(loaded = App().LoadPool(), PoolChoice(-1, wxID_CANCEL));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(App().exam.name.empty());
}

TEST_F(StartUp, EmptyCatalogueLoadsNothing) {
    Shown missing, shown, message;
    bool loaded = true;
    // With no catalogue, three dialogs come in this order: the catalogue error, an empty pool
    // dialog accepted with nothing chosen, and an error for a pool file whose name is empty, which
    // is why the path ends in "exams/.txt".
    wxTEST_DIALOG(loaded = App().LoadPool(), MessageBox(&missing), PoolChoice(-1, wxID_OK, &shown),
                  MessageBox(&message));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(missing.title, L"Error Reading Pool Catalogue");
    // strerror(ENOENT) makes the expected text match the platform's own wording.
    EXPECT_EQ(missing.message, wxString::FromUTF8("The pool catalogue " + data.BinDir() +
                                                  "/../share/zorvane/exams/exams cannot be read: " +
                                                  std::strerror(ENOENT)));
    EXPECT_TRUE(shown.items.empty());
    EXPECT_EQ(message.message, wxString::FromUTF8(data.BinDir() + "/../share/zorvane/exams/.txt: " +
                                                  std::strerror(ENOENT)));
}

TEST_F(StartUp, PoolWithoutANameIsReported) {
    data.WriteCatalogue("Nameless\n");
    // The file has edition lines and a subelement header but no name line; the expected report is
    // the no-questions message.
    data.WritePool("Nameless", "Effective=2030\nPeriod=2030\n\nSUBELEMENT K1 - A - [x]\n");
    bool loaded = true;
    Shown message;
    wxTEST_DIALOG(loaded = App().LoadPool(), PoolChoice(0, wxID_OK), MessageBox(&message));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(message.title, L"Error Reading Test File");
    EXPECT_EQ(message.message,
              wxString::FromUTF8(data.BinDir() + "/../share/zorvane/exams/Nameless.txt: no "
                                                 "questions found in this pool file"));
}

TEST_F(StartUp, NonAsciiEntryShowsAndOpensItsFile) {
    // The same non-ASCII name is used for the catalogue line and the pool file name, so loading
    // succeeds only if the entry is decoded for display and still finds its file.
    const std::string entry = "\xC3\x9C"
                              "bung \xE2\x80\x93 Funk"; // "Übung – Funk"
    data.WriteCatalogue(entry + "\n");
    data.WritePool(entry, SmallPool());
    Shown shown;
    bool loaded = false;
    wxTEST_DIALOG(loaded = App().LoadPool(), PoolChoice(0, wxID_OK, &shown));
    EXPECT_TRUE(loaded);
    ASSERT_EQ(shown.items.size(), 1u);
    EXPECT_EQ(shown.items[0], wxString(L"\u00DCbung \u2013 Funk") + SmallPoolStatus());
}

TEST_F(StartUp, ShippedDataIsFoundFromTheExecutable) {
    // The whole start-up as the program runs it at a first start, with no
    // study history, on the pools in force that ship with it: the Technician
    // pool is offered first.
    Shown shown;
    bool started = true;
    // Cancelling the format dialog makes OnInit return false, but the pool chosen before it stays
    // loaded, as the later checks show.
    wxTEST_DIALOG(started = App().Main::OnInit(), PoolChoice(-1, wxID_OK, &shown),
                  FormatChoice(nullptr, wxID_CANCEL));
    EXPECT_FALSE(started);
    ASSERT_EQ(shown.items.size(), 3u);
    const wchar_t* const shipped[] = {L"Technician 2026-2030 \u2014 ", L"General 2023-2027 \u2014 ",
                                      L"Extra 2024-2028 \u2014 "};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(shown.items[i].StartsWith(shipped[i])) << shown.items[i];
    EXPECT_EQ(shown.selection, 0);
    // The pool dialog carries the icon bundle; five matches the sizes checked in the icon test.
    EXPECT_GE(shown.icons, 5u);
    EXPECT_EQ(App().exam.name, "Technician 2026-2030");
    EXPECT_EQ(App().exam.question_num, 409);
    EXPECT_TRUE(TopWindows().empty());
}

TEST_F(StartUp, WorkListFileReading) {
    data.WritePool("Pool", SmallPool());
    App().ReadTstFile("Pool");
    // Binary content with embedded NUL bytes; building the string with sizeof minus one keeps
    // those bytes and drops only the literal's terminator, whereas constructing from the char
    // pointer alone would stop at the first NUL.
    const char png[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF\xFE";
    struct Case {
        std::string content;
        std::vector<std::string> names;
    };
    // In the fourth case the trailing space, lower case and the unknown name are all rejected, and
    // the repeated K1A02 is taken once, leaving only K1A02.
    const Case cases[] = {
        {"K1B01\nK1A01\n", {"K1B01", "K1A01"}},
        {"K1B01\r\nK1A01\r\n", {"K1B01", "K1A01"}},
        {"K0A01\nK1A01", {"K0A01", "K1A01"}},
        {"K1A01 \nK1A02\n\nk1b01\nQ9Z99\nK1A02\n", {"K1A02"}}, // each name once
        {"", {}},
        {std::string(png, sizeof png - 1), {}},
    };
    for (const Case& c : cases) {
        const std::string file = data.Write("list.txt", c.content);
        const auto test = App().ReadWorkListFile(file, false);
        std::vector<std::string> names;
        for (const UserQuestion& uq : *test)
            names.push_back(uq.question.name);
        EXPECT_EQ(names, c.names) << c.content;
        // Numbers are assigned 1, 2, … in file order after rejected names are skipped.
        for (std::size_t i = 0; i < test->size(); ++i)
            EXPECT_EQ((*test)[i].number, static_cast<int>(i + 1));
    }
    // A list that cannot be read is an error, not an empty test.
    EXPECT_THROW(App().ReadWorkListFile(data.path() + "/missing.txt", true), GuardedFile::Error);
    // The throwing cases pass true; a directory path fails the same way as a missing file.
    EXPECT_THROW(App().ReadWorkListFile(data.path(), true), GuardedFile::Error);
}

TEST_F(StartUp, IconComesInSeveralSizesAndMarksEveryWindow) {
    const auto icon = IconResource::Load("zorvane_icon");
    ASSERT_GE(icon->GetIconCount(), 5u);
    for (int size : {16, 24, 32, 48, 64})
        EXPECT_EQ(icon->GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE).GetWidth(), size);
    // An unknown resource gives an empty bundle rather than a null pointer.
    EXPECT_TRUE(IconResource::Load("no_such_icon")->IsEmpty());

    data.WritePool("Pool", SmallPool());
    App().ReadTstFile("Pool");
    App().SetTest(*App().exam.GetQuestionsFromList({"K1A01"}, false), FormatDialog::ALL);
    // The first call opens the question window; after the second call and a Flush, only the
    // results window remains, as the next assertion checks.
    App().ViewQuestion(false);
    App().ViewQuestion(true);
    Flush();
    const auto windows = TopWindows();
    ASSERT_EQ(windows.size(), 1u); // the results window
    // The results window must carry the whole application bundle, not just a single size.
    EXPECT_EQ(windows[0]->GetIcons().GetIconCount(), App().Icon()->GetIconCount());
}
