#include "PoolWriter.h"
#include "Catalogue.h"
#include "DataFolders.h"
#include "ExamTxt.h"
#include "FolderLock.h"
#include "PoolTextParser.h"
#include "StagedFiles.h"
#include "TestDocx.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

const char* const kBody = R"(SUBELEMENT K1 – STATION LORE – [2 Exam Questions – 2 Groups]

K1A – Station habits

K1A01 (B) [97.1]
Which sample text
stands here?
A. The first choice
B. The second choice
and its second line
C. The third choice
D. All these choices are correct
~~

K1B01 (D)
What does figure K-1 show?
A. A square
B. A circle
C. A triangle
D. All these choices are correct
~~

SUBELEMENT K2 – X-RAY SAFETY [1 Exam Question – 1 Group]

K2A01 (A)
Which part of figure K2-1?
A. The left
B. The right
C. The top
D. The bottom
~~
)";

PublishedPool ParsedPool() {
    std::vector<std::string> lines;
    std::istringstream in(kBody);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return PoolTextParser().ParsePool(lines);
}

// The figures of the pool, as pictures with their labels for alternative text.
FigureImages Figures(const PublishedPool& pool) {
    PoolDocument document;
    for (const char* label : {"K1", "K2-1"})
        document.pictures.push_back({1, label, label, TestDocx::Image("png", 3, 2, 0)});
    return FigureImages(document, pool, DataFolders::Importer(DataFolders::ExecutableDir()));
}

const PoolWriter::Header kHeader = {"Kestrel", "2030-07-01", "2030"};

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The program's own reader takes the written pool as it was published.
TEST(PoolWriter, PoolReadsBackWithTheProgramsReader) {
    TempDir dir;
    const PublishedPool pool = ParsedPool();
    PoolWriter(dir.path()).WritePool(pool, kHeader, Figures(pool));

    ExamTxt reader;
    const Exam& exam = reader.readTxtFile(dir.path() + "/exams/Kestrel.txt");
    EXPECT_EQ(exam.date, "2030-07-01");
    EXPECT_EQ(exam.year, "2030");
    EXPECT_EQ(exam.name, "Kestrel");
    EXPECT_EQ(exam.question_num, 3);
    ASSERT_EQ(exam.subelement.size(), 2u);
    EXPECT_EQ(exam.subelement[0].name, "STATION LORE");
    // The title's own hyphen does not cut the name short.
    EXPECT_EQ(exam.subelement[1].name, "X\xE2\x80\x91RAY SAFETY");
    ASSERT_EQ(exam.subelement[0].topic.size(), 2u);

    const Question& first = exam.subelement[0].topic[0].question.at(0);
    EXPECT_EQ(first.name, "K1A01");
    EXPECT_EQ(first.value, "Which sample text\nstands here?");
    EXPECT_EQ(first.answer, "The second choice\nand its second line");
    const Question& k1 = exam.subelement[0].topic[1].question.at(0);
    EXPECT_EQ(k1.figure, "K1");
    EXPECT_EQ(exam.subelement[1].topic.at(0).question.at(0).figure, "K2-1");
    for (const char* figure : {"K1", "K2-1"})
        EXPECT_TRUE(FileExists(dir.path() + "/images/2030-" + figure + ".png")) << figure;
}

// "All these choices are correct" must stay the last choice when the program shuffles.
TEST(PoolWriter, ChoiceAboutTheOthersStaysLast) {
    TempDir dir;
    const PublishedPool pool = ParsedPool();
    PoolWriter(dir.path()).WritePool(pool, kHeader, Figures(pool));
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::srand(seed);
        ExamTxt reader;
        const Exam& exam = reader.readTxtFile(dir.path() + "/exams/Kestrel.txt");
        EXPECT_EQ(exam.subelement[0].topic[0].question[0].choice[3],
                  "All these choices are correct");
    }
}

TEST(PoolWriter, CatalogueListsEachPoolOnce) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() + "/exams");
    // Written elsewhere: CR LF line ends and no final newline.
    dir.Write("exams/exams", "General\r\nExtra");
    const PublishedPool pool = ParsedPool();
    PoolWriter writer(dir.path());
    writer.WritePool(pool, kHeader, Figures(pool));
    writer.WritePool(pool, kHeader, Figures(pool));
    writer.WritePool(pool, {"General", "2030-07-01", "2030"}, Figures(pool));
    EXPECT_EQ(ReadWholeFile(dir.path() + "/exams/exams"), "General\r\nExtra\nKestrel\n");

    // No more than the program lists; a pool listed may still be imported again.
    std::string full;
    for (std::size_t i = 0; i < Catalogue::kMostEntries; ++i)
        full += "Pool " + std::to_string(i) + "\n\n";
    dir.Write("exams/exams", full);
    try {
        writer.WritePool(pool, kHeader, Figures(pool));
        ADD_FAILURE() << "a pool too many was listed";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  dir.path() + "/exams/exams already lists 1000 pools, the most the program "
                               "offers: remove some before importing another");
    }
    writer.WritePool(pool, {"Pool 7", "2030-07-01", "2030"}, Figures(pool));
    EXPECT_EQ(ReadWholeFile(dir.path() + "/exams/exams"), full);
}

// A failure on the way leaves the data folder as it was.
TEST(PoolWriter, FailureLeavesNothingWritten) {
    TempDir dir;
    dir.Write("images", "a file where the images folder belongs");
    const PublishedPool pool = ParsedPool();
    EXPECT_THROW(PoolWriter(dir.path()).WritePool(pool, kHeader, Figures(pool)),
                 std::runtime_error);
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"images"}));

    std::filesystem::remove(dir.path() + "/images");
    std::filesystem::create_directories(dir.path() + "/exams");
    dir.Write("exams/exams", "General\n");
    // The pool file cannot take the place of a folder.
    std::filesystem::create_directories(dir.path() + "/exams/Kestrel.txt");
    EXPECT_THROW(PoolWriter(dir.path()).WritePool(pool, kHeader, Figures(pool)),
                 std::runtime_error);
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"exams"}));
    EXPECT_EQ(FilesIn(dir.path() + "/exams"), (std::vector<std::string>{"Kestrel.txt", "exams"}));
    EXPECT_EQ(ReadWholeFile(dir.path() + "/exams/exams"), "General\n");

    EXPECT_THROW(PoolWriter(dir.path() + "/missing").WritePool(pool, kHeader, Figures(pool)),
                 std::runtime_error);
}

// An import sweeps away the temporary files that imports ended by force left
// long ago, and nothing else.
TEST(PoolWriter, StaleTemporaryFilesAreSweptAway) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() + "/exams");
    std::filesystem::create_directories(dir.path() + "/images");
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    const std::vector<std::string> files = {"exams/.exams.zorvane-Ab3xY9",
                                            "exams/.Kestrel 2030.txt.zorvane-4711-2",
                                            "images/.2030-K1.png.zorvane-q1",
                                            "exams/.exams.zorvane-fresh1",
                                            "exams/.exams.backup",
                                            "exams/notes.zorvane-Ab3xY9",
                                            "images/.2030-K1.png.zorvane-"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        dir.Write(files[i], "left");
        if (i != 3)
            std::filesystem::last_write_time(std::filesystem::u8path(dir.path() + "/" + files[i]),
                                             old);
    }
    const PublishedPool pool = ParsedPool();
    PoolWriter(dir.path()).WritePool(pool, kHeader, Figures(pool));
    EXPECT_EQ(FilesIn(dir.path() + "/exams"),
              (std::vector<std::string>{".exams.backup", ".exams.zorvane-fresh1", "Kestrel.txt",
                                        "exams", "notes.zorvane-Ab3xY9"}));
    EXPECT_EQ(FilesIn(dir.path() + "/images"),
              (std::vector<std::string>{".2030-K1.png.zorvane-", "2030-K1.png", "2030-K2-1.png"}));
}

#ifndef _WIN32 // Unix modes, flock, fork, signals, FIFOs and devices
namespace {

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Sets the process's umask while it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : before(umask(mask)) {}
    ~Umask() { umask(before); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t before;
};

} // namespace

// Whoever installs a pool, every user's program must read it: files 0644 and
// folders 0755 whatever the umask; a catalogue that is there keeps its mode.
TEST(PoolWriter, InstalledFilesAreReadableByEveryone) {
    TempDir dir;
    const PublishedPool pool = ParsedPool();
    {
        const Umask mask(077);
        PoolWriter(dir.path()).WritePool(pool, kHeader, Figures(pool));
    }
    const struct {
        const char* path;
        mode_t mode;
    } cases[] = {
        {"exams", 0755},
        {"images", 0755},
        {"exams/Kestrel.txt", 0644},
        {"exams/exams", 0644},
        {"images/2030-K1.png", 0644},
        {"images/2030-K2-1.png", 0644},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModeOf(dir.path() + "/" + c.path), c.mode) << c.path;

    // A catalogue kept private by its owner stays private; the new pool is readable.
    ASSERT_EQ(chmod((dir.path() + "/exams/exams").c_str(), 0600), 0);
    {
        const Umask mask(0);
        PoolWriter(dir.path()).WritePool(pool, {"General", "2030-07-01", "2030"}, Figures(pool));
    }
    EXPECT_EQ(ModeOf(dir.path() + "/exams/exams"), 0600u);
    EXPECT_EQ(ModeOf(dir.path() + "/exams/General.txt"), 0644u);
    EXPECT_EQ(ReadWholeFile(dir.path() + "/exams/exams"), "Kestrel\nGeneral\n");
}

// An import waits for the lock of the data folder before it reads the
// catalogue, so an entry another import writes meanwhile is kept. The test
// holds the lock as the other import would, and changes the catalogue then.
TEST(PoolWriter, ImportsIntoOneFolderTakeTurns) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() + "/exams");
    dir.Write("exams/exams", "General\n");
    const PublishedPool pool = ParsedPool();
    const FigureImages figures = Figures(pool);

    auto other = std::make_unique<FolderLock>(dir.path() + "/exams");
    std::atomic<bool> done{false};
    std::thread import([&] {
        PoolWriter(dir.path()).WritePool(pool, kHeader, figures);
        done = true;
    });
    // However long it is given, the import does not pass the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done);
    dir.Write("exams/exams", "General\nExtra\n");
    other.reset();
    import.join();
    EXPECT_EQ(ReadWholeFile(dir.path() + "/exams/exams"), "General\nExtra\nKestrel\n");
}

// SIGINT or SIGTERM while files are staged: the temporary files go, and the
// folders made for them, so that a fresh data folder is left as it was; the
// process ends by the signal as it would have.
TEST(PoolWriter, SignalRemovesTemporaryFiles) {
    TempDir dir;
    for (int signal_number : {SIGTERM, SIGINT}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                StagedFiles::RemoveUncommittedOnSignal();
                StagedFiles files;
                files.MakeFolder(dir.path() + "/data/exams");
                files.MakeFolder(dir.path() + "/data/images");
                files.Stage(dir.path() + "/data/exams/pool.txt", "staged");
                files.Stage(dir.path() + "/data/images/2030-K1.png", "staged");
                kill(getpid(), signal_number);
            } catch (...) {
            }
            _exit(0); // only when the signal did not end it
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
        EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>()) << signal_number;
    }

    // What the handler does, called directly.
    StagedFiles files;
    files.Stage(dir.path() + "/pool.txt", "staged");
    ASSERT_EQ(FilesIn(dir.path()).size(), 1u);
    StagedFiles::RemoveUncommitted();
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>());
}

// A catalogue that is a symbolic link, as a user may keep it with other
// files of theirs, stays one: its target gets the new pool.
TEST(PoolWriter, ACatalogueThatIsALinkIsWrittenThrough) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() + "/exams");
    std::filesystem::create_directories(dir.path() + "/kept");
    dir.Write("kept/catalogue", "General\n");
    ASSERT_EQ(symlink("../kept/catalogue", (dir.path() + "/exams/exams").c_str()), 0);
    const PublishedPool pool = ParsedPool();
    PoolWriter(dir.path()).WritePool(pool, kHeader, Figures(pool));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/exams/exams"));
    EXPECT_EQ(ReadWholeFile(dir.path() + "/kept/catalogue"), "General\nKestrel\n");
    EXPECT_EQ(FilesIn(dir.path() + "/kept"), (std::vector<std::string>{"catalogue"}));
}

// A catalogue that is no regular file is not read, and nothing is installed.
TEST(PoolWriter, CatalogueThatIsNoFile) {
    const PublishedPool pool = ParsedPool();
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* message;
    } cases[] = {
        {"FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0644); },
         "exams/exams: not a regular file"},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         "exams/exams: Is a directory"},
        {"link to /dev/zero", [](const std::string& path) { symlink("/dev/zero", path.c_str()); },
         "exams/exams: not a regular file"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::filesystem::create_directory(dir.path() + "/exams");
        c.make(dir.path() + "/exams/exams");
        try {
            PoolWriter(dir.path()).WritePool(pool, kHeader, Figures(pool));
            ADD_FAILURE() << c.what << ": written";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), "cannot read " + dir.path() + "/" + c.message) << c.what;
        }
        EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"exams"})) << c.what;
        EXPECT_EQ(FilesIn(dir.path() + "/exams"), (std::vector<std::string>{"exams"})) << c.what;
    }
}
#endif
