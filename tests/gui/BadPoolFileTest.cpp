// Start-up given pool files that are not what they should be: each ends with
// a message naming the file and the reason, or as quietly as the program
// means to, and a pool that does read shows its text whatever its encoding.

#include "GuiTest.h"

#include "Catalogue.h"
#include "PoolDialog.h"
#include "QuestionFrame.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

class BadPoolFile : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        App().SetPaths(data.BinDir());
    }

    // Loads the catalogue entry at index as the user would pick it.
    bool Load(int index, Shown* message) {
        bool loaded = false;
        // The macro is several statements: each branch needs its braces.
        if (message) {
            wxTEST_DIALOG(loaded = App().LoadPool(), PoolChoice(index, wxID_OK),
                          MessageBox(message));
        } else {
            wxTEST_DIALOG(loaded = App().LoadPool(), PoolChoice(index, wxID_OK));
        }
        return loaded;
    }

    DataDir data;
};

const wxColour kAquamarine(112, 219, 147);

} // namespace

TEST_F(BadPoolFile, UnreadablePoolIsReportedWithItsPathAndTheReason) {
    std::filesystem::create_directory(data.ExamsDir() + "/Folder.txt");
    std::filesystem::create_symlink("/proc/self/mem", data.ExamsDir() + "/Failing.txt");
    chmod(data.WritePool("Locked", SmallPool()).c_str(), 0);
    chmod(data.path().c_str(), 0755);
    data.WriteCatalogue("Gone\nFolder\nFailing\nLocked\n");
    struct Case {
        const char* entry;
        int error;
    };
    const Case cases[] = {
        {"Gone", ENOENT}, {"Folder", EISDIR}, {"Failing", EIO}, {"Locked", EACCES}};
    // As a user, to whom permissions apply.
    AsUnprivilegedUser user;
    ASSERT_TRUE(user.Active());
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        Shown message;
        EXPECT_FALSE(Load(i, &message)) << c.entry;
        EXPECT_EQ(message.times, 1) << c.entry;
        EXPECT_EQ(message.title, L"Error Reading Test File");
        EXPECT_EQ(message.message, wxString::FromUTF8(data.BinDir() + "/../share/zorvane/exams/" +
                                                      c.entry + ".txt: " + std::strerror(c.error)));
        EXPECT_TRUE(App().exam.name.empty());
    }
}

TEST_F(BadPoolFile, EmptyPoolEndsQuietly) {
    data.WriteCatalogue("Empty\n");
    data.WritePool("Empty", "");
    EXPECT_FALSE(Load(0, nullptr));
    EXPECT_TRUE(TopWindows().empty());
}

TEST_F(BadPoolFile, BinaryPoolHasNoQuestions) {
    // An image, with bytes that look like a heading inside it.
    const char png[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF\xFE\n"
                       "SUBELEMENT 7\x01\xC3\x28\x80\xFF [x]\n\xA0\xFF\0\xC0\n";
    data.WritePool("Image", std::string(png, sizeof png - 1));
    data.WriteCatalogue("Image\n");
    ASSERT_TRUE(Load(0, nullptr)); // its third line is taken as a name
    ASSERT_EQ(App().exam.subelement.size(), 1u);

    Shown message;
    wxArrayString listed;
    bool started = true;
    wxTEST_DIALOG(started = App().StartTest(),
                  FormatChoice(
                      [&listed](FormatDialog* dialog) {
                          listed = FindFirst<wxListBox>(dialog)->GetStrings();
                      },
                      wxID_OK),
                  MessageBox(&message));
    EXPECT_FALSE(started);
    EXPECT_EQ(message.title, L"No Questions Found");
    ASSERT_EQ(listed.size(), 1u);
    // Shown as its bytes, invalid UTF-8 taken as Latin-1.
    EXPECT_EQ(listed[0], wxString(L"\u0001\u00C3(\u0080\u00FF"));
    EXPECT_TRUE(TopWindows().empty());
}

TEST_F(BadPoolFile, BytesAbove127ShowAsTheirCharacters) {
    // U+0080 to U+00FF in groups of sixteen, as Latin-1 and as UTF-8 bytes.
    std::string latin1, utf8;
    std::wstring shown;
    for (int c = 0x80; c <= 0xFF; ++c) {
        if (c % 16 == 0 && c != 0x80) {
            latin1 += ' ';
            utf8 += ' ';
            shown += L' ';
        }
        latin1 += static_cast<char>(c);
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
        shown += static_cast<wchar_t>(c);
    }
    for (const std::string& text : {latin1, utf8}) {
        GuiTest::TearDown();
        GuiTest::SetUp();
        data.WritePool("Pool", "a=1\nb=2030\nKestrel\nSUBELEMENT K1 - " + text + " - [1]\n" +
                                   "K1A01 (C)\n" + text + "\nA. one\nB. two\nC. " + text +
                                   "\nD. four\n~~\n");
        App().ReadTstFile("Pool");
        App().SetTest(*App().exam.GetAllQuestions(false), FormatDialog::ALL);
        App().ViewQuestion(false);
        QuestionView view(CurrentQuestion());
        wxString question = view.Text();
        question.Replace(L"\n", L" "); // where the window broke the line
        EXPECT_EQ(question, wxString(shown));

        // The answer is found among the choices by that text.
        wxCheckBox* answer = nullptr;
        for (wxCheckBox* box : view.boxes) {
            wxString label = box->GetLabelText();
            label.Replace(L"\n", L" ");
            if (label == wxString(shown))
                answer = box;
        }
        ASSERT_NE(answer, nullptr);
        Toggle(answer);
        Click(view.Button(L"Check Answer"));
        EXPECT_TRUE(App().questions->at(0).correct);
        EXPECT_EQ(answer->GetParent()->GetBackgroundColour(), kAquamarine);
    }
}

TEST_F(BadPoolFile, UserCatalogueNamingAMissingFileSaysSo) {
    data.WriteCatalogue("Sample\n");
    data.WritePool("Sample", SmallPool());
    std::filesystem::create_directories(UserDataDir() + "/exams");
    std::ofstream(UserDataDir() + "/exams/exams") << "Gone\n";
    Shown shown, message;
    bool loaded = true;
    wxTEST_DIALOG(loaded = App().LoadPool(), PoolChoice(1, wxID_OK, &shown), MessageBox(&message));
    EXPECT_FALSE(loaded);
    ASSERT_EQ(shown.items.size(), 2u);
    EXPECT_EQ(shown.items[1], wxString(L"Gone \u2014 pool file missing"));
    EXPECT_EQ(message.title, L"Error Reading Test File");
    EXPECT_EQ(message.message,
              wxString::FromUTF8(UserDataDir() + "/exams/Gone.txt: " + std::strerror(ENOENT)));
    EXPECT_EQ(ReadWholeFile(UserDataDir() + "/exams/exams"), "Gone\n");
}

TEST_F(BadPoolFile, CatalogueLinesReachTheFileSystemAsTheirBytes) {
    // A Latin-1 name is shown as its characters and opens the file its bytes
    // name; a line with a NUL byte would open another file: it is left out.
    data.WriteCatalogue(std::string("\xDC"
                                    "bung\nCut\0ting\n",
                                    15));
    data.WritePool("\xDC"
                   "bung",
                   SmallPool());
    data.WritePool("Cut", SmallPool());
    Shown problem, shown;
    bool loaded = false;
    wxTEST_DIALOG(loaded = App().LoadPool(), MessageBox(&problem), PoolChoice(0, wxID_OK, &shown));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(App().exam.name, "Kestrel");
    ASSERT_EQ(shown.items.size(), 1u);
    EXPECT_TRUE(shown.items[0].StartsWith(L"\u00DC"
                                          L"bung \u2014 "))
        << shown.items[0];
    EXPECT_EQ(problem.title, L"Error Reading Pool Catalogue");
    EXPECT_EQ(problem.message,
              wxString::FromUTF8("Line 2 of the pool catalogue " + data.BinDir() +
                                 "/../share/zorvane/exams/exams holds a NUL byte and names no "
                                 "file: it is left out."));
}

// Import… given what it cannot import, or where it cannot write: the
// importer's one-line reason in a message, and every pool as it was.
TEST_F(BadPoolFile, ImportThatFailsChangesNothing) {
    data.WriteCatalogue("Sample\n");
    data.WritePool("Sample", SmallPool());
    const std::string good = data.Write("kestrel.txt", PublishedKestrel());
    const std::string notes = data.Write("notes.txt", "Meeting notes\nNothing to see\n");
    const std::string gone = data.path() + "/gone.docx";
    const std::string user = UserDataDir();
    chmod(data.path().c_str(), 0755);
    chmod(UserHome().c_str(), 0777);
    const struct {
        const char* what;
        std::string file;
        std::function<void()> prepare;
        std::string reason; // the message holds it
    } cases[] = {
        {"a file that is no pool", notes, [] {}, notes + ": "},
        {"a file gone by the time it is imported", gone, [] {},
         gone + ": " + std::strerror(ENOENT)},
        {"a user folder that may not be written", good,
         [&] {
             std::filesystem::create_directories(user);
             chmod(user.c_str(), 0555);
         },
         std::strerror(EACCES)},
    };
    chmod(data.ExamsDir().c_str(), 0555); // the program's folder, as installed
    for (const auto& c : cases) {
        c.prepare();
        PoolDialog dialog(Catalogue::Read(data.BinDir() + "/../share/zorvane/", user + "/"),
                          PoolEdition::Today(), data.BinDir() + "/../share/zorvane/", user + "/");
        Shown message;
        {
            AsUnprivilegedUser as_user;
            ASSERT_TRUE(as_user.Active());
            wxTEST_DIALOG(Click(FindByLabel(&dialog, L"Import\u2026")), FileChoice(c.file),
                          MessageBox(&message));
        }
        EXPECT_EQ(message.title, L"Import Failed") << c.what;
        EXPECT_TRUE(message.message.Contains(wxString::FromUTF8(c.reason)))
            << c.what << ": " << message.message;
        EXPECT_EQ(FindFirst<wxListBox>(&dialog)->GetCount(), 1u) << c.what;
        EXPECT_EQ(ReadWholeFile(data.ExamsDir() + "/exams"), "Sample\n");
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(UserHome()))
            if (!entry.is_directory())
                written.push_back(entry.path().string());
        EXPECT_TRUE(written.empty()) << c.what << ": " << testing::PrintToString(written);
    }
    chmod(data.ExamsDir().c_str(), 0755);
    chmod(user.c_str(), 0755);
}
