// Needs-work lists that are not what they should be, chosen in the format
// dialog as a user chooses them: each ends in a message that names the file
// and says why, in bounded time and memory, or in a test of what it names.

#include "GuiTest.h"

#include "QuestionFrame.h"
#include "UserQuestion.h"

#include <wx/stattext.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class BadWorkList : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        data.WritePool("Pool", SmallPool());
        App().SetPaths(data.BinDir());
        App().ReadTstFile("Pool");
    }

    // Starts a test from the list at path, chosen with the "..." button;
    // `after` runs once it is chosen, before OK. Returns whether a test began.
    bool StartWith(const std::string& path, Shown* message, std::function<void()> after = nullptr) {
        bool started = false;
        const auto choose = [after](FormatDialog* dialog) {
            Select(FindAll<wxRadioButton>(dialog).at(3));
            Click(FindByLabel(dialog, L"..."));
            if (after)
                after();
        };
        if (message) {
            wxTEST_DIALOG(started = App().StartTest(), FormatChoice(choose, wxID_OK),
                          FileChoice(path), MessageBox(message));
        } else {
            wxTEST_DIALOG(started = App().StartTest(), FormatChoice(choose, wxID_OK),
                          FileChoice(path));
        }
        return started;
    }

    DataDir data;
};

} // namespace

TEST_F(BadWorkList, UnreadableListGivesItsPathAndTheReason) {
    const std::string fifo = data.path() + "/fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string huge = data.path() + "/huge.txt";
    std::filesystem::resize_file(data.Write("huge.txt", ""), 200u << 20); // 200 MB, sparse
    const std::string over = data.path() + "/over.txt";
    std::string repeated;
    while (repeated.size() < (20u << 20))
        repeated += "K1A01\n";
    data.Write("over.txt", repeated);
    const std::string locked = data.Write("locked.txt", "K1A01\n");
    chmod(locked.c_str(), 0);
    chmod(data.path().c_str(), 0755);
    // Deleted after it was chosen, by the user, in a folder the user may change.
    std::filesystem::create_directory(data.path() + "/deleted");
    chmod((data.path() + "/deleted").c_str(), 0777);
    const std::string gone = data.Write("deleted/gone.txt", "K1A01\n");
    struct Case {
        std::string path;
        std::string reason;
        std::function<void()> after;
    };
    const Case cases[] = {
        {fifo, "not a regular file", nullptr},
        {"/dev/urandom", "not a regular file", nullptr},
        {huge, "larger than 16 MB", nullptr},
        {over, "larger than 16 MB", nullptr},
        {locked, std::strerror(EACCES), nullptr},
        {gone, std::strerror(ENOENT), [gone] { std::filesystem::remove(gone); }},
    };
    // As a user, to whom permissions apply.
    AsUnprivilegedUser user;
    ASSERT_TRUE(user.Active());
    for (const Case& c : cases) {
        GuiTest::TearDown();
        GuiTest::SetUp();
        App().SetPaths(data.BinDir());
        App().ReadTstFile("Pool");
        Shown message;
        EXPECT_FALSE(StartWith(c.path, &message, c.after)) << c.path;
        EXPECT_EQ(message.times, 1) << c.path;
        EXPECT_EQ(message.title, L"Error Reading Needs-Work File") << c.path;
        EXPECT_EQ(message.message, wxString::FromUTF8(c.path + ": " + c.reason));
        EXPECT_TRUE(TopWindows().empty()) << c.path;
    }
}

TEST_F(BadWorkList, ListWithoutQuestionsSaysWhy) {
    // Two million names, none of them a question: nearly the largest list that is read.
    std::string unknown;
    for (int i = 0; unknown.size() < (16u << 20) - 16; ++i)
        unknown += std::to_string(i) + "\n";
    struct Case {
        const char* name;
        std::string content;
        const char* why;
    };
    const Case cases[] = {
        {"empty.txt", "", ": this needs-work file is empty; it names no question."},
        {"blank.txt", "\n\r\n\n", ": this needs-work file is empty; it names no question."},
        {"other pool.txt", "T1A01\nT1A02\nk1a01\nK1A01 \n",
         ": no name in this needs-work file belongs to the pool \"Kestrel\". Choose a list "
         "saved from a test of this pool."},
        {"unknown.txt", unknown,
         ": no name in this needs-work file belongs to the pool \"Kestrel\". Choose a list "
         "saved from a test of this pool."},
    };
    for (const Case& c : cases) {
        GuiTest::TearDown();
        GuiTest::SetUp();
        App().SetPaths(data.BinDir());
        App().ReadTstFile("Pool");
        const std::string path = data.Write(c.name, c.content);
        Shown message;
        EXPECT_FALSE(StartWith(path, &message)) << c.name;
        EXPECT_EQ(message.title, L"No Questions Found");
        EXPECT_EQ(message.message, L"No Questions Found");
        EXPECT_EQ(message.extended, wxString::FromUTF8(path + c.why));
        EXPECT_TRUE(TopWindows().empty());
    }
}

TEST_F(BadWorkList, EachNameIsAskedOnce) {
    // Nearly the largest list that is read, of one name over and over, and a
    // short one with repeats among others: each name once, in the order of
    // its first line.
    std::string repeated;
    while (repeated.size() < (15u << 20))
        repeated += "K2A01\r\n";
    const std::string many = data.Write("many.txt", repeated);
    EXPECT_TRUE(StartWith(many, nullptr));
    EXPECT_EQ(UserQuestion::total_num, 1);
    ASSERT_EQ(App().questions->size(), 1u);

    GuiTest::TearDown();
    GuiTest::SetUp();
    App().SetPaths(data.BinDir());
    App().ReadTstFile("Pool");
    const auto test = App().ReadWorkListFile(
        data.Write("some.txt", "K0B01\nK1A02\nK0B01\n\nK2A01\nK1A02\nK2A01"), false);
    std::vector<std::string> names;
    for (const UserQuestion& record : *test)
        names.push_back(record.question.name);
    EXPECT_EQ(names, (std::vector<std::string>{"K0B01", "K1A02", "K2A01"}));
}
