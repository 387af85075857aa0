// The pool dialog: the pools of both data folders with whether each is in
// force, the choice loading the pool of its own folder, and Import….

#include "GuiTest.h"

#include "Accessibility.h"
#include "Catalogue.h"
#include "ImportProgress.h"
#include "PoolDialog.h"
#include "utils.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/timer.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

class PoolDialogTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        App().SetPaths(data.BinDir());
    }

    std::string ProgramFolder() const { return data.BinDir() + "/../share/zorvane/"; }
    std::string UserFolder() const { return UserDataDir() + "/"; }

    // A pool like SmallPool under another name and effective date.
    static std::string Pool(const std::string& name, const std::string& effective) {
        std::string pool = SmallPool();
        pool.replace(0, pool.find("\n\n"),
                     "Effective=" + effective + "\nPeriod=" + effective.substr(0, 4) +
                         "\nName=" + name);
        return pool;
    }

    void WriteUserPool(const std::string& catalogue, const std::string& name,
                       const std::string& content) const {
        std::filesystem::create_directories(UserDataDir() + "/exams");
        std::ofstream(UserDataDir() + "/exams/exams", std::ios::binary) << catalogue;
        std::ofstream(UserDataDir() + "/exams/" + name + ".txt", std::ios::binary) << content;
    }

    wxArrayString Listed(PoolDialog& dialog) const {
        return FindFirst<wxListBox>(&dialog)->GetStrings();
    }

    DataDir data;
};

const wxString kDash = wxString(L" \u2014 ");

// Presses Cancel in the import's progress dialog as soon as ready says so.
class CancelWhen : public wxTimer {
public:
    explicit CancelWhen(std::function<bool(const ImportReport&)> a_ready)
        : ready(std::move(a_ready)) {
        Start(5);
    }
    void Notify() override {
        for (wxTopLevelWindow* window : TopWindows())
            if (auto* progress = dynamic_cast<ImportProgress*>(window))
                if (!pressed && ready(progress->Report())) {
                    pressed = true;
                    Click(progress->FindWindow(wxID_CANCEL));
                }
    }
    bool pressed = false;

private:
    std::function<bool(const ImportReport&)> ready;
};

std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the process runs: one that ended is gone, or a zombie until the
// system's first process has taken it up.
bool Running(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && line.size() > name_end + 2 &&
           line[name_end + 2] != 'Z' && line[name_end + 2] != 'X';
}

// Answers the pool dialog as a user who clicks Import…, then OK on what it selected.
class ImportThenOk : public wxExpectModalBase<PoolDialog, ImportThenOk> {
public:
    explicit ImportThenOk(Shown* a_shown) : shown(a_shown) {}

protected:
    int OnInvoked(PoolDialog* dialog) const override {
        Click(FindByLabel(dialog, L"Import\u2026"));
        shown->items = FindFirst<wxListBox>(dialog)->GetStrings();
        shown->selection = dialog->GetSelection();
        return wxID_OK;
    }

private:
    Shown* shown;
};

} // namespace

TEST_F(PoolDialogTest, ShowsWhetherEachPoolIsInForceAndOffersTheCurrentOne) {
    data.WriteCatalogue("Technician 2022-2026\nGeneral 2023-2027\nTechnician 2026-2030\n");
    data.WritePool("Technician 2022-2026", Pool("Technician 2022-2026", "2022-07-01"));
    data.WritePool("General 2023-2027", Pool("General 2023-2027", "2023-07-01"));
    data.WritePool("Technician 2026-2030", Pool("Technician 2026-2030", "2026-07-01"));
    WriteUserPool("Undated\n", "Undated", "\n\nName=Undated\n");
    const Catalogue catalogue = Catalogue::Read(ProgramFolder(), UserFolder());

    // A first start offers the Technician pool in force: before the new one
    // takes effect the old one, afterwards the new one.
    const struct {
        PoolEdition::Date today;
        std::vector<wxString> labels;
        int selected;
    } cases[] = {
        {{2026, 3, 1},
         {L"Technician 2022-2026" + kDash + L"in force until 2026-06-30",
          L"General 2023-2027" + kDash + L"in force until 2027-06-30",
          L"Technician 2026-2030" + kDash + L"in force from 2026-07-01", L"Undated"},
         0},
        {{2026, 12, 17},
         {L"Technician 2022-2026" + kDash + L"expired 2026-06-30",
          L"General 2023-2027" + kDash + L"in force until 2027-06-30",
          L"Technician 2026-2030" + kDash + L"in force until 2030-06-30", L"Undated"},
         2},
    };
    for (const auto& c : cases) {
        PoolDialog dialog(catalogue, c.today, ProgramFolder(), UserFolder(), data.Importer());
        const wxArrayString listed = Listed(dialog);
        EXPECT_EQ(std::vector<wxString>(listed.begin(), listed.end()), c.labels);
        EXPECT_EQ(dialog.GetSelection(), c.selected);
        EXPECT_EQ(dialog.GetTitle(), wxString(PoolDialog::kMessage));
        // Message, list, Import…, Cancel and OK; no word about where pools come from.
        EXPECT_NE(FindByLabel(&dialog, PoolDialog::kMessage), nullptr);
        EXPECT_NE(FindByLabel(&dialog, L"Import\u2026"), nullptr);
        EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
        EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
        for (wxStaticText* text : FindAll<wxStaticText>(&dialog))
            EXPECT_FALSE(text->IsShown() && text->GetLabel().Contains(L"NCVEC"));
        // Whole on the smallest screen the program is made for.
        EXPECT_LE(dialog.GetSize().GetWidth(), 1024);
        EXPECT_LE(dialog.GetSize().GetHeight(), 768);
    }
}

// A pool that both folders hold is offered once, as the user's own copy.
TEST_F(PoolDialogTest, TheChoiceLoadsThePoolFromItsOwnFolder) {
    data.WriteCatalogue("Kestrel\nFalcon\n");
    data.WritePool("Kestrel", Pool("Kestrel of the program", "2030-07-01"));
    data.WritePool("Falcon", Pool("Falcon of the program", "2030-07-01"));
    WriteUserPool("Kestrel\n", "Kestrel", Pool("Kestrel of the user", "2030-07-01"));
    for (int index : {1, 0}) {
        Shown shown;
        bool loaded = false;
        wxTEST_DIALOG(loaded = App().LoadPool(), PoolChoice(index, wxID_OK, &shown));
        ASSERT_TRUE(loaded);
        ASSERT_EQ(shown.items.size(), 2u);
        EXPECT_TRUE(shown.items[0].StartsWith(L"Falcon"));
        EXPECT_TRUE(shown.items[1].StartsWith(L"Kestrel"));
        EXPECT_EQ(App().exam.name, index == 1 ? "Kestrel of the user" : "Falcon of the program");
        // Its figures are looked for beside it.
        EXPECT_EQ(App().GetDataPath(), index == 1 ? UserFolder() : ProgramFolder());
    }
}

TEST_F(PoolDialogTest, FirstRunSaysWhereTheOfficialPoolsArePublished) {
    data.WriteCatalogue("Sample Radio Basics\n");
    data.WritePool("Sample Radio Basics", Pool("Sample Radio Basics", "2026-01-01"));
    PoolDialog dialog(Catalogue::Read(ProgramFolder(), UserFolder()), {2026, 12, 17},
                      ProgramFolder(), UserFolder(), data.Importer());
    wxStaticText* publisher = nullptr;
    for (wxStaticText* text : FindAll<wxStaticText>(&dialog))
        if (text->GetLabel().Contains(L"NCVEC"))
            publisher = text;
    ASSERT_NE(publisher, nullptr);
    EXPECT_TRUE(publisher->IsShown());
    const wxString said = publisher->GetLabelText();
    for (const wchar_t* part :
         {L"question pool committee", L"ncvec.org", L".docx", L".pdf", L"Import\u2026"})
        EXPECT_TRUE(said.Contains(part)) << part;
    EXPECT_LE(dialog.GetSize().GetWidth(), 1024);

    // An imported pool ends the first run.
    const std::string file = data.Write("kestrel.txt", PublishedKestrel());
    wxTEST_DIALOG(Click(FindByLabel(&dialog, L"Import\u2026")), FileChoice(file));
    EXPECT_FALSE(publisher->IsShown());
}

TEST_F(PoolDialogTest, ImportListsAndSelectsTheNewPool) {
    data.WriteCatalogue("Sample Radio Basics\n");
    data.WritePool("Sample Radio Basics", Pool("Sample Radio Basics", "2026-01-01"));
    // A name beyond ASCII reaches the importer as the file chooser gave it.
    const std::string file = data.Write("Pr\xC3\xBC"
                                        "fung \xCE\xA9.txt",
                                        PublishedKestrel());
    // The program's folder is writable here: the pool goes there.
    {
        PoolDialog dialog(Catalogue::Read(ProgramFolder(), UserFolder()), {2026, 12, 17},
                          ProgramFolder(), UserFolder(), data.Importer());
        wxTEST_DIALOG(Click(FindByLabel(&dialog, L"Import\u2026")), FileChoice(file));
        const wxArrayString listed = Listed(dialog);
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_EQ(listed[1], L"Kestrel 2030-2034" + kDash + L"in force from 2030-07-01");
        EXPECT_EQ(dialog.GetSelection(), 1);
        EXPECT_EQ(dialog.GetCatalogue().Folder(dialog.GetCatalogue().entries[1]), ProgramFolder());
        EXPECT_TRUE(FileExists(ProgramFolder() + "exams/Kestrel 2030-2034.txt"));
        EXPECT_FALSE(std::filesystem::exists(UserDataDir()));
        // What was imported is said beneath the list, and to a screen reader.
        const wxString said =
            L"Imported \u201CKestrel 2030-2034\u201D: 2 questions, 0 figures, in force from "
            L"2030-07-01.";
        wxStaticText* line = nullptr;
        for (wxStaticText* text : FindAll<wxStaticText>(&dialog))
            if (Accessibility::IsNotification(text))
                line = text;
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->IsShown());
        wxString shown = line->GetLabelText(); // wrapped to the list's width
        shown.Replace(L"\n", L" ");
        EXPECT_EQ(shown, said);
        EXPECT_EQ(Accessibility::GetName(line), said);

        // Imported again, it says what it replaced.
        wxTEST_DIALOG(Click(FindByLabel(&dialog, L"Import\u2026")), FileChoice(file));
        EXPECT_EQ(Listed(dialog).size(), 2u);
        EXPECT_EQ(Accessibility::GetName(line),
                  said + L" It replaces the earlier import of \u201CKestrel 2030-2034\u201D.");
    }

    // A user who may not write there gets it in their own folder, and takes it.
    std::filesystem::remove(ProgramFolder() + "exams/Kestrel 2030-2034.txt");
    data.WriteCatalogue("Sample Radio Basics\n");
    chmod(data.path().c_str(), 0755);
    chmod(data.ExamsDir().c_str(), 0555);
    chmod(UserHome().c_str(), 0777);
    bool loaded = false;
    Shown shown;
    {
        AsUnprivilegedUser user;
        ASSERT_TRUE(user.Active());
        wxTEST_DIALOG(loaded = App().LoadPool(), ImportThenOk(&shown), FileChoice(file));
    }
    chmod(data.ExamsDir().c_str(), 0755);
    EXPECT_TRUE(loaded);
    ASSERT_EQ(shown.items.size(), 2u);
    EXPECT_EQ(shown.selection, 1);
    EXPECT_EQ(App().exam.name, "Kestrel 2030-2034");
    EXPECT_EQ(App().exam.question_num, 2);
    EXPECT_EQ(App().GetDataPath(), UserFolder());
    EXPECT_TRUE(FileExists(UserFolder() + "exams/Kestrel 2030-2034.txt"));
    EXPECT_FALSE(FileExists(ProgramFolder() + "exams/Kestrel 2030-2034.txt"));
    EXPECT_EQ(ReadWholeFile(ProgramFolder() + "exams/exams"), "Sample Radio Basics\n");
}

TEST_F(PoolDialogTest, ImportsAnOfficialPublicationWithItsFigures) {
    const std::string publication =
        std::string(ZORVANE_SHARED_POOLS) +
        "/sources/2024-2028 Extra Class Question Pool and Syllabus Public Release with 4th "
        "Errata Feb 4 2026.docx";
    if (!FileExists(publication))
        GTEST_SKIP() << "the published pools are not beside the project";
    data.WriteCatalogue("Sample Radio Basics\n");
    data.WritePool("Sample Radio Basics", Pool("Sample Radio Basics", "2026-01-01"));
    PoolDialog dialog(Catalogue::Read(ProgramFolder(), UserFolder()), {2026, 12, 17},
                      ProgramFolder(), UserFolder(), data.Importer());
    // Long enough for the progress dialog, which is gone again afterwards.
    ASSERT_TRUE(dialog.ImportFile(publication));
    const wxArrayString listed = Listed(dialog);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1], L"Extra 2024-2028" + kDash + L"in force until 2028-06-30");
    EXPECT_EQ(dialog.GetSelection(), 1);
    for (const char* figure : {"E5-1", "E6-1", "E9-3"})
        EXPECT_TRUE(FileExists(ProgramFolder() + "images/2024-" + figure + ".png")) << figure;
    Flush();
    EXPECT_EQ(TopWindows().size(), 1u); // the pool dialog alone
}

// Cancel asks the importer to stop, on its standard input, and the pools stay
// as they were, without a message.
TEST_F(PoolDialogTest, CancelAsksTheImporterToStop) {
    data.WriteCatalogue("Sample Radio Basics\nKestrel\n");
    data.WritePool("Sample Radio Basics", Pool("Sample Radio Basics", "2026-01-01"));
    data.WritePool("Kestrel", Pool("Kestrel", "2026-07-01"));
    // An importer that reads a first page and waits for the request.
    const std::string importer = data.Write("bin/slow-import", "#!/bin/sh\n"
                                                               "echo 'progress pages 1 79'\n"
                                                               "read request\n"
                                                               "echo \"$request\" > \"$0.asked\"\n"
                                                               "kill -TERM $$\n");
    chmod(importer.c_str(), 0755);
    PoolDialog dialog(Catalogue::Read(ProgramFolder(), UserFolder()), {2026, 12, 17},
                      ProgramFolder(), UserFolder(), importer);
    dialog.SetSelection(0);
    const std::string file = data.Write("kestrel.pdf", "%PDF-1.7\n");
    const std::vector<std::string> before = FilesBelow(data.path());
    const CancelWhen cancel([](const ImportReport& report) { return report.pages_read == 1; });
    EXPECT_FALSE(dialog.ImportFile(file));
    EXPECT_TRUE(cancel.pressed);
    EXPECT_EQ(ReadWholeFile(importer + ".asked"), "cancel\n");
    std::filesystem::remove(importer + ".asked");
    EXPECT_EQ(FilesBelow(data.path()), before);
    EXPECT_EQ(Listed(dialog).size(), 2u);
    EXPECT_EQ(dialog.GetSelection(), 0); // as the user left it
    Flush();
    EXPECT_EQ(TopWindows().size(), 1u); // the pool dialog alone
}

// A broken or replaced importer: the dialog keeps answering, Cancel ends it
// and all it started, an outcome counts only from an importer that ended
// well, and no message but the program's own is shown.
TEST_F(PoolDialogTest, BrokenImportersEndWithoutHarm) {
    data.WriteCatalogue("Sample Radio Basics\n");
    data.WritePool("Sample Radio Basics", Pool("Sample Radio Basics", "2026-01-01"));
    const std::string file = data.Write("kestrel.pdf", "%PDF-1.7\n");
    // Each script writes the ids of the processes it started to $0.started.
    struct Case {
        const char* what;
        std::string script;
        bool cancel;           // pressed once the first page is reported
        const wchar_t* failed; // the end of the message, or none
    };
    const Case cases[] = {
        {"a flood of progress lines",
         "echo 'progress pages 1 9'\nwhile :; do echo 'progress pages 1 9'; done\n", true, nullptr},
        {"output without line breaks",
         "echo 'progress pages 1 9'\nwhile :; do printf 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'; "
         "done\n",
         true, nullptr},
        {"its input closed", "exec 0<&-\necho 'progress pages 1 9'\nsleep 60\n", true, nullptr},
        {"children left behind",
         "sleep 60 &\necho $! > \"$0.started\"\n(sleep 60; echo late) &\necho $! >> "
         "\"$0.started\"\necho 'progress pages 1 9'\nsleep 60\n",
         true, nullptr},
        {"an outcome with a failing exit status",
         "echo 'pool Evil Pool'\necho 'questions 999999999'\nexit 3\n", false,
         L"the importer ended without a result (exit status 3)"},
        {"many warnings and an outcome of a pool that is not there",
         "i=0\nwhile [ $i -lt 20000 ]; do echo \"warning $i left out\"; i=$((i+1)); done\n"
         "echo 'pool Evil Pool'\nexit 0\n",
         false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string importer = data.Write("bin/broken-import", "#!/bin/sh\n" + c.script);
        chmod(importer.c_str(), 0755);
        PoolDialog dialog(Catalogue::Read(ProgramFolder(), UserFolder()), {2026, 12, 17},
                          ProgramFolder(), UserFolder(), importer);
        const std::vector<std::string> before = FilesBelow(data.path());
        const CancelWhen cancel(
            [&c](const ImportReport& report) { return c.cancel && report.pages_read == 1; });
        Shown shown;
        if (c.failed) {
            wxTEST_DIALOG(EXPECT_FALSE(dialog.ImportFile(file)), MessageBox(&shown));
            EXPECT_TRUE(shown.message.Contains(c.failed)) << shown.message;
        } else if (c.cancel) {
            EXPECT_FALSE(dialog.ImportFile(file));
            EXPECT_TRUE(cancel.pressed);
        } else {
            // The pool it names is not in the catalogue: the dialog lists what is there.
            dialog.ImportFile(file);
        }
        Flush();
        EXPECT_EQ(TopWindows().size(), 1u); // the pool dialog alone, no toolkit message
        EXPECT_EQ(Listed(dialog).size(), 1u);
        // Nothing it started is left running.
        std::ifstream started(importer + ".started");
        for (long child; started >> child;)
            EXPECT_FALSE(Running(child)) << child;
        std::filesystem::remove(importer + ".started");
        EXPECT_EQ(FilesBelow(data.path()), before);
    }
}

// The real importer, cancelled while it reads the pages of a PDF publication.
TEST_F(PoolDialogTest, CancelInTheMiddleOfAPdfLeavesTheFolderAsItWas) {
    const std::string publication =
        std::string(ZORVANE_SHARED_POOLS) +
        "/sources/2026-2030 Technician Pool and Syllabus Public Release Feb 19 2026.pdf";
    if (!FileExists(publication))
        GTEST_SKIP() << "the published pools are not beside the project";
    data.WriteCatalogue("Sample Radio Basics\n");
    data.WritePool("Sample Radio Basics", Pool("Sample Radio Basics", "2026-01-01"));
    PoolDialog dialog(Catalogue::Read(ProgramFolder(), UserFolder()), {2026, 12, 17},
                      ProgramFolder(), UserFolder(), data.Importer());
    const std::vector<std::string> before = FilesBelow(data.path());
    const CancelWhen cancel([](const ImportReport& report) { return report.pages_read >= 10; });
    EXPECT_FALSE(dialog.ImportFile(publication));
    EXPECT_TRUE(cancel.pressed);
    EXPECT_EQ(FilesBelow(data.path()), before);
    EXPECT_EQ(Listed(dialog).size(), 1u);
}

// A file that is no pool is refused in a message that says what it is.
TEST_F(PoolDialogTest, ImportTellsWhatIsWrongWithTheFile) {
    data.WriteCatalogue("Sample Radio Basics\n");
    data.WritePool("Sample Radio Basics", Pool("Sample Radio Basics", "2026-01-01"));
    PoolDialog dialog(Catalogue::Read(ProgramFolder(), UserFolder()), {2026, 12, 17},
                      ProgramFolder(), UserFolder(), data.Importer());
    const struct {
        std::string file;
        const wchar_t* reason;
    } cases[] = {
        {data.Write("empty.docx", ""), L"the file is empty"},
        {data.Write("pool.pdf", std::string("\0\0\0damaged", 10)),
         L"damaged PDF: it does not begin as a PDF does; download it again"},
        {data.Write("cut.pdf", "%PDF-1.7\n1 0 obj\n"),
         L"damaged PDF: the file is cut short; download it again"},
    };
    for (const auto& c : cases) {
        Shown shown;
        bool imported = true;
        wxTEST_DIALOG(imported = dialog.ImportFile(c.file), MessageBox(&shown));
        EXPECT_FALSE(imported);
        EXPECT_EQ(shown.title, L"Import Failed");
        EXPECT_EQ(shown.message, L"The file could not be imported as a question pool:\n" +
                                     FileName2WStr(c.file) + L": " + c.reason +
                                     L"\n\nThe pools already there are unchanged.");
    }
    // The importer itself missing.
    PoolDialog without(Catalogue::Read(ProgramFolder(), UserFolder()), {2026, 12, 17},
                       ProgramFolder(), UserFolder(), data.path() + "/bin/missing");
    Shown shown;
    wxTEST_DIALOG(without.ImportFile(cases[0].file), MessageBox(&shown));
    EXPECT_TRUE(shown.message.Contains(L"bin/missing cannot be run: No such file or directory"))
        << shown.message;
}
