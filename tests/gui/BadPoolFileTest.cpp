// Start-up given pool files that are not what they should be: each ends with
// a message naming the file and the reason, or as quietly as the program
// means to, and a pool that does read shows its text whatever its encoding.

#include "GuiTest.h"

#include "Catalogue.h"
#include "FigureWindow.h"
#include "PoolDialog.h"
#include "QuestionFrame.h"

#include <wx/button.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <sys/stat.h>

namespace {

class BadPoolFile : public GuiTest {
protected:
    // Each test builds its own data folder; this points the program at it, so catalogue and pools
    // are read from there.
    void SetUp() override {
        GuiTest::SetUp();
        App().SetPaths(data.BinDir());
    }

    // Loads the catalogue entry at index as the user would pick it.
    bool Load(int index, Shown* message) {
        bool loaded = false;
        // The macro is several statements: each branch needs its braces.
        if (message) {
            // The dialogs are expected in this order: the pool choice, answered with the entry at
            // index and OK, then a message box whose contents are captured into message.
            wxTEST_DIALOG(loaded = App().LoadPool(), PoolChoice(index, wxID_OK),
                          MessageBox(message));
        } else {
            wxTEST_DIALOG(loaded = App().LoadPool(), PoolChoice(index, wxID_OK));
        }
        return loaded;
    }

    DataDir data;
};

// The background the check expects behind a choice that was answered right.
const wxColour kAquamarine(112, 219, 147);

} // namespace

TEST_F(BadPoolFile, UnreadablePoolIsReportedWithItsPathAndTheReason) {
    // A folder named as a pool file, so opening it as one fails with EISDIR.
    std::filesystem::create_directory(data.ExamsDir() + "/Folder.txt");
    // A link whose reading fails with an I/O error, which the case table expects as EIO.
    std::filesystem::create_symlink("/proc/self/mem", data.ExamsDir() + "/Failing.txt");
    // No permission bits at all, so the unprivileged user below gets EACCES.
    chmod(data.WritePool("Locked", SmallPool()).c_str(), 0);
    // A FIFO is refused by its type, as the case table expects.
    ASSERT_EQ(mkfifo((data.ExamsDir() + "/Fifo.txt").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/urandom", data.ExamsDir() + "/Device.txt");
    // Grown to 1u << 30 bytes, 1,073,741,824, well past the 16 MB limit, so it is refused by size.
    std::filesystem::resize_file(data.WritePool("Huge", SmallPool()), 1u << 30);
    data.WritePool("Empty", "");
    // The small pool's questions, from its first heading on, after a header without a name line;
    // the expected reason is still that no questions were found.
    data.WritePool("Nameless", "Effective=2030-07-01\nPeriod=2030\n\n" +
                                   SmallPool().substr(SmallPool().find("SUBELEMENT")));
    // Header lines and headings with no question under either.
    data.WritePool("Headings", "a=1\nb=2030\nKestrel\nSUBELEMENT K1 - A - [x]\nSUBELEMENT K2\n");
    // An image, with bytes that look like a heading inside it.
    const char png[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF\xFE\n"
                       "SUBELEMENT 7\x01\xC3\x28\x80\xFF [x]\n\xA0\xFF\0\xC0\n";
    // The explicit length keeps the embedded NUL bytes, and the "- 1" drops the NUL that ends the
    // literal.
    data.WritePool("Image", std::string(png, sizeof png - 1));
    // Lets the unprivileged user enter the data folder, so only each file's own state decides its
    // case.
    chmod(data.path().c_str(), 0755);
    struct Case {
        const char* entry;
        std::string reason;
    };
    const std::string no_questions = "no questions found in this pool file";
    // "Gone" is in the catalogue but was never written, hence ENOENT.
    const Case cases[] = {
        {"Gone", std::strerror(ENOENT)}, {"Folder", std::strerror(EISDIR)},
        {"Failing", std::strerror(EIO)}, {"Locked", std::strerror(EACCES)},
        {"Fifo", "not a regular file"},  {"Device", "not a regular file"},
        {"Huge", "larger than 16 MB"},   {"Empty", no_questions},
        {"Nameless", no_questions},      {"Headings", no_questions},
        {"Image", no_questions},
    };
    std::string catalogue;
    // One catalogue line per case, in case order, so the index given to Load picks that case's
    // entry.
    for (const Case& c : cases)
        catalogue += std::string(c.entry) + "\n";
    data.WriteCatalogue(catalogue);
    // As a user, to whom permissions apply.
    AsUnprivilegedUser user;
    ASSERT_TRUE(user.Active());
    // Counts catalogue lines as the cases are tried.
    int index = 0;
    for (const Case& c : cases) {
        Shown message;
        // Each entry must fail with exactly one message, giving its path as the program builds it
        // from its own folder, then a colon and the reason; no pool name is kept and no window is
        // left open.
        EXPECT_FALSE(Load(index++, &message)) << c.entry;
        EXPECT_EQ(message.times, 1) << c.entry;
        EXPECT_EQ(message.title, L"Error Reading Test File");
        EXPECT_EQ(message.message, wxString::FromUTF8(data.BinDir() + "/../share/zorvane/exams/" +
                                                      c.entry + ".txt: " + c.reason));
        EXPECT_TRUE(App().exam.name.empty());
        EXPECT_TRUE(TopWindows().empty());
    }
}

TEST_F(BadPoolFile, BinaryHeadingShowsAsItsBytes) {
    // An image, with bytes that look like a heading inside it, and a question.
    const char png[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF\xFE\n"
                       "SUBELEMENT 7\x01\xC3\x28\x80\xFF [x]\n\xA0\xFF\0\xC0\n";
    // A complete question K7A01 follows the binary bytes, so this pool does read.
    data.WritePool("Image", std::string(png, sizeof png - 1) + "K7A01 (A)\nQ?\nA. a\nB. b\nC. "
                                                               "c\nD. d\n~~\n");
    data.WriteCatalogue("Image\n");
    ASSERT_TRUE(Load(0, nullptr)); // its third line is taken as a name
    // The one heading comes from the line inside the image bytes.
    ASSERT_EQ(App().exam.subelement.size(), 1u);

    wxArrayString listed;
    bool started = true;
    // The format dialog's callback copies the topic list's entries and then cancels, so no test
    // starts.
    wxTEST_DIALOG(started = App().StartTest(),
                  FormatChoice(
                      [&listed](FormatDialog* dialog) {
                          listed = FindFirst<wxListBox>(dialog)->GetStrings();
                      },
                      wxID_CANCEL));
    EXPECT_FALSE(started);
    ASSERT_EQ(listed.size(), 1u);
    // Shown as its bytes, invalid UTF-8 taken as Latin-1.
    EXPECT_EQ(listed[0], wxString(L"7 \u0001\u00C3(\u0080\u00FF"));
    // Cancelling leaves no window open.
    EXPECT_TRUE(TopWindows().empty());
}

TEST_F(BadPoolFile, BytesAbove127ShowAsTheirCharacters) {
    // U+0080 to U+00FF in groups of sixteen, as Latin-1 and as UTF-8 bytes.
    std::string latin1, utf8;
    std::wstring shown;
    // 128 values, 0x80 to 0xFF, with a space before each multiple of 16 except the first: eight
    // groups of sixteen.
    for (int c = 0x80; c <= 0xFF; ++c) {
        if (c % 16 == 0 && c != 0x80) {
            latin1 += ' ';
            utf8 += ' ';
            shown += L' ';
        }
        latin1 += static_cast<char>(c);
        // The two UTF-8 bytes of each code point, such as 0xE9 giving 0xC0 | 3 = 0xC3 and 0x80 |
        // 0x29 = 0xA9.
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
        shown += static_cast<wchar_t>(c);
    }
    // The same pool, once in each encoding, must show the same characters both times.
    for (const std::string& text : {latin1, utf8}) {
        // Starts the program afresh, so nothing from the first run carries into the second.
        GuiTest::TearDown();
        GuiTest::SetUp();
        // The text is the heading's name, the question and choice C, which is the right answer.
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
        // The choice holding the text is the right one, C; finding it by its text also checks that
        // the choice shows the characters.
        for (wxCheckBox* box : view.boxes) {
            if (QuestionView::ChoiceText(box) == wxString(shown))
                answer = box;
        }
        ASSERT_NE(answer, nullptr);
        // Ticking the right choice and checking must mark the record correct and colour the
        // choice's background.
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
    // A user catalogue naming a pool file that was never written.
    std::ofstream(UserDataDir() + "/exams/exams") << "Gone\n";
    Shown shown, message;
    bool loaded = true;
    // Index 1 is the second item: the program's Sample first, then the user's Gone.
    wxTEST_DIALOG(loaded = App().LoadPool(), PoolChoice(1, wxID_OK, &shown), MessageBox(&message));
    EXPECT_FALSE(loaded);
    ASSERT_EQ(shown.items.size(), 2u);
    EXPECT_EQ(shown.items[1], wxString(L"Gone \u2014 pool file missing"));
    EXPECT_EQ(message.title, L"Error Reading Test File");
    EXPECT_EQ(message.message,
              wxString::FromUTF8(UserDataDir() + "/exams/Gone.txt: " + std::strerror(ENOENT)));
    // A failed load leaves the user's catalogue as it was.
    EXPECT_EQ(ReadWholeFile(UserDataDir() + "/exams/exams"), "Gone\n");
}

TEST_F(BadPoolFile, CatalogueLinesReachTheFileSystemAsTheirBytes) {
    // A Latin-1 name is shown as its characters and opens the file its bytes
    // name; a line with a NUL byte would open another file: it is left out.
    data.WriteCatalogue(std::string("\xDC"
                                    "bung\nCut\0ting\n",
                                    15));
    // Split into two literals so that "bung" is not read as part of the hex escape.
    data.WritePool("\xDC"
                   "bung",
                   SmallPool());
    // If the second line were cut at its NUL it would name this file; only one item may be listed.
    data.WritePool("Cut", SmallPool());
    Shown problem, shown;
    bool loaded = false;
    // The catalogue's problem is reported first, before the pool choice appears.
    wxTEST_DIALOG(loaded = App().LoadPool(), MessageBox(&problem), PoolChoice(0, wxID_OK, &shown));
    EXPECT_TRUE(loaded);
    // The Latin-1 name opened the pool written under those bytes.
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
    // A published pool, so that the last case fails only because of where it would be written.
    const std::string good = data.Write("kestrel.txt", PublishedKestrel());
    const std::string notes = data.Write("notes.txt", "Meeting notes\nNothing to see\n");
    // Never created, so importing it fails with ENOENT.
    const std::string gone = data.path() + "/gone.docx";
    const std::string user = UserDataDir();
    chmod(data.path().c_str(), 0755);
    // Opens the home folder to the unprivileged user, so only the read-only user folder of the
    // last case stops the import.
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
             // Read-only for everyone, so writing into it fails with EACCES.
             chmod(user.c_str(), 0555);
         },
         std::strerror(EACCES)},
    };
    chmod(data.ExamsDir().c_str(), 0555); // the program's folder, as installed
    for (const auto& c : cases) {
        // Each case prepares its state before the dialog reads the catalogues.
        c.prepare();
        // A new dialog for each case, built from the program's and the user's catalogues, so
        // nothing left by an earlier case carries over.
        PoolDialog dialog(Catalogue::Read(data.BinDir() + "/../share/zorvane/", user + "/"),
                          PoolEdition::Today(), data.BinDir() + "/../share/zorvane/", user + "/",
                          data.Importer());
        Shown message;
        {
            // Permissions apply only while the dialog runs; the braces end them before the checks
            // read the files.
            AsUnprivilegedUser as_user;
            ASSERT_TRUE(as_user.Active());
            wxTEST_DIALOG(Click(FindByLabel(&dialog, L"Import\u2026")), FileChoice(c.file),
                          MessageBox(&message));
        }
        EXPECT_EQ(message.title, L"Import Failed") << c.what;
        EXPECT_TRUE(message.message.Contains(wxString::FromUTF8(c.reason)))
            << c.what << ": " << message.message;
        // The dialog still lists only Sample.
        EXPECT_EQ(FindFirst<wxListBox>(&dialog)->GetCount(), 1u) << c.what;
        EXPECT_EQ(ReadWholeFile(data.ExamsDir() + "/exams"), "Sample\n");
        std::vector<std::string> written;
        // The file chooser's list of recent files is the toolkit's, not a pool's.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(UserHome()))
            if (!entry.is_directory() && entry.path().filename() != "recently-used.xbel")
                written.push_back(entry.path().string());
        EXPECT_TRUE(written.empty()) << c.what << ": " << testing::PrintToString(written);
    }
    // Puts back the write permission taken away above.
    chmod(data.ExamsDir().c_str(), 0755);
    chmod(user.c_str(), 0755);
}

TEST_F(BadPoolFile, TextsLongerThanAnyQuestionAreRefused) {
    // A megabyte of words for the question and for two of its choices: no
    // window could lay it out in a moment, and no published pool comes near.
    std::string words;
    while (words.size() < (1u << 20))
        words += "word ";
    // Exactly 1u << 20 bytes, 1,048,576, with the last word cut if it overran.
    words.resize(1u << 20);
    // Dropping six characters and adding a six-character prefix keeps each choice the same length
    // as the question.
    const std::string right = "right " + words.substr(6);
    const std::string wrong = "wrong " + words.substr(6);
    data.WritePool("Pool", "a=1\nb=2030\nKestrel\nSUBELEMENT K1 - A - [1]\nK1A01 (C)\n" + words +
                               "\nA. " + wrong + "\nB. two\nC. " + right + "\nD. four\n~~\n");
    Shown message;
    // Reading reports the question by name and the limit it passed.
    wxTEST_DIALOG(App().ReadTstFile("Pool"), MessageBox(&message));
    EXPECT_EQ(message.title, L"Error Reading Test File");
    EXPECT_TRUE(message.message.Contains(L"K1A01")) << message.message;
    EXPECT_TRUE(message.message.Contains(L"longer than 2000 characters")) << message.message;
    // The refusal keeps no question of the pool.
    EXPECT_EQ(App().exam.question_num, 0);
}

TEST_F(BadPoolFile, FiguresThatCannotBeShownSayWhy) {
    // A PNG file's signature and header, for a picture of the given size.
    const auto header = [](const std::string& size) {
        // The explicit lengths keep the NUL bytes; size holds the eight bytes of width and height.
        return std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + size +
               std::string("\x08\x06\0\0\0", 5) + "not a real image";
    };
    struct Case {
        std::function<void(const std::string&)> make;
        std::string reason;
    };
    const Case cases[] = {
        {[](const std::string&) {}, std::strerror(ENOENT)},
        {[](const std::string& path) { mkfifo(path.c_str(), 0644); }, "not a regular file"},
        {[](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         "not a regular file"},
        {[](const std::string& path) { std::filesystem::create_directory(path); },
         std::strerror(EISDIR)},
        {[this](const std::string&) {
             // The file is grown to 1u << 30 bytes, past the 32 MB limit for a figure.
             std::filesystem::resize_file(data.Write("share/zorvane/images/2030-K1.png", ""),
                                          1u << 30);
         },
         "larger than 32 MB"},
        {[this](const std::string&) { data.Write("share/zorvane/images/2030-K1.png", "K1\n"); },
         "not a PNG image"},
        // 100,000 by 100,000 pixels: some 40 GB once decoded, refused before.
        {[&, this](const std::string&) {
             data.Write("share/zorvane/images/2030-K1.png",
                        header(std::string("\0\x01\x86\xA0\0\x01\x86\xA0", 8)));
         },
         "a picture of 100000 by 100000 pixels, more than the 40 megapixels a figure may have"},
        {[&, this](const std::string&) {
             // A header for a small picture followed by bytes that are no image data.
             data.Write("share/zorvane/images/2030-K1.png",
                        header(std::string("\0\0\0\x0A\0\0\0\x0A", 8)));
         },
         "a damaged PNG image"},
    };
    data.WritePool("Pool", SmallPool());
    App().SetPaths(data.BinDir());
    App().ReadTstFile("Pool");
    // A test of K1A02 alone, whose figure file is the one each case changes.
    App().SetTest(*App().exam.GetQuestionsFromList({"K1A02"}, false), FormatDialog::ALL);
    App().ViewQuestion(false);
    const std::string path = data.ImagesDir() + "/2030-K1.png";
    for (const Case& c : cases) {
        // Removes whatever the last case left there, a folder included; the first case then leaves
        // nothing, hence ENOENT.
        std::filesystem::remove_all(path);
        c.make(path);
        Click(QuestionView(CurrentQuestion()).Button(L"View Diagram"));
        FigureWindow* figure = nullptr;
        // The last figure window among the open windows is the one just opened.
        for (wxTopLevelWindow* window : TopWindows())
            if (auto* f = dynamic_cast<FigureWindow*>(window))
                figure = f;
        ASSERT_NE(figure, nullptr) << c.reason;
        EXPECT_EQ(figure->GetTitle(), L"K1");
        // No picture was made; the window shows the reason instead.
        EXPECT_FALSE(figure->GetDrawing().IsOk());
        const auto* shown = FindFirst<wxStaticText>(figure);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetLabelText().utf8_string(),
                  "This figure cannot be shown.\n" + data.BinDir() +
                      "/../share/zorvane/images/2030-K1.png: " + c.reason);
        // Destroying and flushing leaves only the next case's figure window open when its search
        // runs.
        figure->Destroy();
        Flush();
    }
}

TEST_F(BadPoolFile, FailuresInsideTheProgramAreShownAndItGoesOn) {
    struct Case {
        std::function<void()> fail;
        std::string shown;
    };
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, "There was not enough memory for what was asked."},
        {[] { throw std::runtime_error("a reason"); }, "Something went wrong: a reason."},
        {[] { throw 7; }, "Something went wrong that the program did not expect."},
    };
    const std::string goes_on = " The open windows stay as they were: try again, with another "
                                "file or after closing other programs.";
    // The button's handler throws whatever the current case throws, so each kind of failure comes
    // out of an event handler as it would in use.
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"Test");
    auto* button = new wxButton(frame, wxID_ANY, L"Fail");
    const Case* failing = nullptr;
    button->Bind(wxEVT_BUTTON, [&failing](wxCommandEvent&) { failing->fail(); });
    for (const Case& c : cases) {
        // Points the handler at this case before its click.
        failing = &c;
        Shown message;
        wxTEST_DIALOG(Click(button), MessageBox(&message));
        EXPECT_EQ(message.title, L"Unexpected Error");
        EXPECT_EQ(message.message, wxString::FromUTF8(c.shown + goes_on));
        // The frame is still the only window, so the program went on after the message.
        EXPECT_EQ(TopWindows().size(), 1u); // the program goes on
    }

    // One that escapes everything is shown before the program ends.
    Shown message;
    wxTEST_DIALOG(
        {
            try {
                throw std::bad_alloc();
            } catch (...) {
                // Called inside the catch block, where the exception thrown just before is still
                // the one being handled.
                App().OnUnhandledException();
            }
        },
        MessageBox(&message));
    // At this point the program ends, so the message says so instead of saying it goes on.
    EXPECT_EQ(message.message,
              L"There was not enough memory for what was asked. The program ends now: start it "
              L"again, with another file or after closing other programs.");
}
