/*
 * Tests ImportCommand as the program runs it. Each test writes a publication into a TempDir,
 * either a Word document built with TestDocx or plain text, then calls Run with string streams for
 * standard output and error. It then checks the exit status, the messages and the files left in
 * the data folder. Status 0 means imported, 2 a wrong command line, and 1 a file, pool or folder
 * that cannot be used; each failure is one line starting "zorvane-import: ", or an "error" line on
 * standard output with --report. Unix tests fork, drop privileges or mount a small file system to
 * bring about permission errors, size limits and full disks.
 */
#include "ImportCommand.h"
#include "DataFolders.h"
#include "ExamTxt.h"
#include "PoolFormat.h"
#include "TestDocx.h"
#include "TestFiles.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#ifndef _WIN32
#include <csignal>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// The exit status and everything Run wrote to its output and error streams.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// The program folder defaults to one that does not exist and the user folder to none, so files are
// written only for a test that passes --data-dir or its own folders.
Result Import(const std::vector<std::string>& args, const std::string& default_dir = "/nonexistent",
              const std::string& user_dir = std::string()) {
    std::ostringstream out, err;
    const int status = ImportCommand(default_dir, user_dir).Run(args, out, err);
    return {status, out.str(), err.str()};
}

// A small publication as Word saves it: a title page, then the pool with
// two figures, the first named by its picture's alternative text.
std::string KestrelDocx() {
    // The first SUBELEMENT line ends in a question count and the second is the heading; K1A02 is
    // marked deleted and is reported as withdrawn, and both pictures come after the end of the
    // pool text.
    TestDocx docx;
    docx.Paragraphs({
        "2030-2034 Kestrel Class",
        "Effective 7/01/2030 \xE2\x80\x93 6/30/2034",
        "SUBELEMENT K1 \xE2\x80\x93 STATION LORE [2 Exam Questions \xE2\x80\x93 2 Groups]  3 "
        "Questions",
        "SUBELEMENT K1 \xE2\x80\x93 STATION LORE \xE2\x80\x93 [2 Exam Questions \xE2\x80\x93 2 "
        "Groups]",
        "K1A \xE2\x80\x93 Station habits",
        "K1A01 (B)",
        "What does figure K-1 show?",
        "A. A square",
        "B. A circle",
        "C. A triangle",
        "D. A line",
        "~~",
        "K1A02  Question Deleted (section not renumbered)",
        "~~",
        "K1B01 (D)",
        "Which part of figure K1-2 is on top?",
        "A. The left",
        "B. The right",
        "C. The top",
        "D. All these choices are correct",
        "~~",
        "~~~end of question pool text~~~",
        "NOTE: The graphics are included on the following pages.",
    });
    // The unnamed JPEG comes first yet becomes K1-2: the PNG named "Figure K-1" takes K1, and the
    // picture left over goes to the figure left over.
    docx.Picture(TestDocx::Image("jpeg", 8, 6, 200), "jpeg");
    docx.Picture(TestDocx::Image("png", 4, 4, 100), "png", "Figure K-1");
    return docx.Bytes();
}

// Lists paths below folder, folders included, as relative paths with forward slashes, then sorts
// them so that listings compare equal whatever order the directory gives.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// Compares only the first start.size() characters; a text shorter than start gives false.
bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// True when the only newline ends the text: "a\n" passes, while "a" and "a\nb\n" fail. The empty
// check is needed because for "" size() - 1 wraps to npos, which is what find returns.
bool OneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

} // namespace

TEST(ImportCommand, ImportsADocument) {
    TempDir dir;
    const std::string file = dir.Write("kestrel.docx", KestrelDocx());
    const std::string data = dir.path() + "/data";
    std::filesystem::create_directory(data);

    // With no --data-dir, the data folder is the program's own, given as default_dir, which exists
    // and may be written.
    const Result result = Import({file}, data);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The pool is named from the class and the period span on the title line.
    EXPECT_NE(result.out.find("Imported Kestrel 2030-2034"), std::string::npos) << result.out;
    // exams/exams lists the pools, and each figure's file is named by the period and the figure.
    EXPECT_EQ(FilesBelow(data),
              (std::vector<std::string>{"exams", "exams/Kestrel 2030-2034.txt", "exams/exams",
                                        "images", "images/2030-K1-2.png", "images/2030-K1.png"}));
    const std::string pool = ReadWholeFile(data + "/exams/Kestrel 2030-2034.txt");
    // The pool file begins with its settings and a blank line; "7/01/2030" becomes 2030-07-01.
    EXPECT_TRUE(StartsWith(pool, "Effective=2030-07-01\nPeriod=2030\nName=Kestrel 2030-2034\n\n"))
        << pool;
    // The picture named K1 is K1; the JPEG left over became K1-2 and a PNG.
    EXPECT_EQ(ReadWholeFile(data + "/images/2030-K1.png"), TestDocx::Image("png", 4, 4, 100));
    // K1-2 comes from the JPEG and is encoded anew, so only the PNG signature is checked, not its
    // bytes.
    EXPECT_TRUE(StartsWith(ReadWholeFile(data + "/images/2030-K1-2.png"), "\x89PNG"));

    // Options give what the document says otherwise.
    const Result renamed = Import({"--data-dir", data, "--name=Kestrel 2030", "--effective",
                                   "2030-08-01", "--period", "2031", file});
    // --name, --effective and --period take the place of what the document says, in the header and
    // in the period prefix of the figures.
    EXPECT_EQ(renamed.status, 0) << renamed.err;
    // The new name is added after the first, which stays.
    EXPECT_EQ(ReadWholeFile(data + "/exams/exams"), "Kestrel 2030-2034\nKestrel 2030\n");
    EXPECT_TRUE(StartsWith(ReadWholeFile(data + "/exams/Kestrel 2030.txt"),
                           "Effective=2030-08-01\nPeriod=2031\nName=Kestrel 2030\n\n"));
    EXPECT_TRUE(FileExists(data + "/images/2031-K1.png"));
}

TEST(ImportCommand, CheckReportsAndWritesNothing) {
    TempDir dir;
    const std::string file = dir.Write("kestrel.docx", KestrelDocx());
    // --check reports and writes nothing, not even into the --data-dir it is given.
    const Result result = Import({"--check", "--data-dir", dir.path(), file});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FilesBelow(dir.path()), (std::vector<std::string>{"kestrel.docx"}));
    // The report names the letter, class, period and date found, the withdrawn K1A02 left out, and
    // each figure beside the question citing it.
    for (const char* expected :
         {"Pool letter K, class Kestrel, period 2030, effective 2030-07-01", "K1 STATION LORE",
          "2 of 2", "2 of 3 *", "Withdrawn questions, left out: K1A02",
          "Questions without a correct letter, left out: none", "K1    K1A01", "K1-2  K1B01",
          "image in the document"})
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;

    // Text holds no pictures.
    const std::string text = dir.Write("kestrel.txt", "SUBELEMENT K1 - LORE [1 Group]\n"
                                                      "K1A01 (A)\nSee figure K-1.\nA. a\nB. b\n"
                                                      "C. c\nD. d\n~~\n");
    // With no --data-dir, --check still reads the pool, since it needs no data folder.
    const Result plain = Import({"--check", text});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("K1    K1A01"), std::string::npos) << plain.out;
    // The text cites figure K-1 but holds no picture, so the figure shows as NO IMAGE, where the
    // document's report said "image in the document".
    EXPECT_NE(plain.out.find("NO IMAGE"), std::string::npos) << plain.out;
}

// Wrong command lines: a one-line message, exit status 2, nothing written.
TEST(ImportCommand, WrongCommandLines) {
    TempDir dir;
    const std::string file = dir.Write("kestrel.docx", KestrelDocx());
    const std::string data = dir.path() + "/data";
    std::filesystem::create_directory(data);
    // Each case runs with "--data-dir data" put in front, so the second case names the folder
    // twice with no file and the last asks for two folders. The names fail for being empty,
    // leading out of the folder, starting with a dot, holding a newline, not starting with the
    // pool letter K, or having 252 characters.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--data-dir", data},
        {"--frobnicate", file},
        {file, file},
        {"--name"},
        {"--name", "", file},
        {"--name", "K/../../etc", file},
        {"--name", "../Kestrel", file},
        {"--name", ".Kestrel", file},
        {"--name", "Kestrel\nGeneral", file},
        {"--name", "Falcon", file},                    // not the pool letter
        {"--name", "K" + std::string(251, 'x'), file}, // longer than a file name may be
        {"--period", "20x0", file},
        {"--effective", "", file},
        {"--user", file}, // together with --data-dir
    };
    for (const std::vector<std::string>& args : cases) {
        std::vector<std::string> with_data = args;
        with_data.insert(with_data.begin(), {"--data-dir", data});
        const Result result = Import(with_data);
        // Every case gives status 2 and one line, whatever the reason.
        EXPECT_EQ(result.status, 2) << testing::PrintToString(args);
        EXPECT_TRUE(OneLine(result.err)) << result.err;
        EXPECT_TRUE(StartsWith(result.err, "zorvane-import: ")) << result.err;
    }
    // No refused command line leaves anything in the data folder.
    EXPECT_TRUE(FilesBelow(data).empty());
    // The longest name the pool's file name takes.
    const std::string longest = "K" + std::string(250, 'x');
    EXPECT_EQ(Import({"--data-dir", data, "--name", longest, file}).status, 0);
    EXPECT_TRUE(FileExists(data + "/exams/" + longest + ".txt"));

    // The help names the program's folder just as it was given, with "bin/.." kept.
    const Result help = Import({"--help"}, "/opt/zorvane/bin/../share/zorvane");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: zorvane-import"), std::string::npos);
    EXPECT_NE(help.out.find("The program's own data folder: /opt/zorvane/bin/../share/zorvane\n"),
              std::string::npos)
        << help.out;
    // Without --data-dir and with no user folder known, --user is a wrong command line.
    EXPECT_EQ(Import({"--user", file}).status, 2); // no user folder known
}

// Each edition under its class and period; the same edition again replaces
// the earlier import and says so, while the other edition stays.
TEST(ImportCommand, EditionsStandSideBySide) {
    TempDir dir;
    const std::string file = dir.Write("kestrel.docx", KestrelDocx());
    const std::string data = dir.path() + "/data";
    std::filesystem::create_directory(data);
    const Result first = Import({"--data-dir", data, file});
    // --period 2026 names this edition Kestrel 2026-2030, so it stands beside Kestrel 2030-2034
    // instead of replacing it.
    const Result older = Import({"--data-dir", data, "--period", "2026", file});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(older.status, 0) << older.err;
    // The first import into an empty folder replaces nothing and says nothing of replacing.
    EXPECT_EQ(first.out.find("replaces"), std::string::npos) << first.out;
    EXPECT_EQ(ReadWholeFile(data + "/exams/exams"), "Kestrel 2030-2034\nKestrel 2026-2030\n");

    const std::string before = ReadWholeFile(data + "/exams/Kestrel 2026-2030.txt");
    // Importing the first edition again replaces its own files: the list still holds it once, and
    // the other edition's pool file is unchanged byte for byte.
    const Result again = Import({"--data-dir", data, file});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("It replaces the pool Kestrel 2030-2034 that was there before."),
              std::string::npos)
        << again.out;
    EXPECT_EQ(ReadWholeFile(data + "/exams/exams"), "Kestrel 2030-2034\nKestrel 2026-2030\n");
    EXPECT_EQ(ReadWholeFile(data + "/exams/Kestrel 2026-2030.txt"), before);
}

// Without --data-dir: the program's folder where it may be written, otherwise
// the user's own, made when missing; --user asks for the user's own.
#ifndef _WIN32 // folder permissions of Unix
TEST(ImportCommand, ChoosesTheFolderItMayWrite) {
    // The program folder has its exams folder; the user folder below home does not exist yet and
    // must be made.
    TempDir dir;
    const std::string file = dir.Write("kestrel.docx", KestrelDocx());
    const std::string program = dir.path() + "/usr/share/zorvane";
    const std::string user = dir.path() + "/home/.local/share/zorvane";
    std::filesystem::create_directories(program + "/exams");
    std::filesystem::create_directories(dir.path() + "/home");

    // --user writes into the user folder even though the program folder may be written here, and
    // leaves the latter empty.
    const Result own = Import({"--user", file}, program, user);
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_NE(own.out.find("into " + user + "/exams/Kestrel 2030-2034.txt"), std::string::npos)
        << own.out;
    EXPECT_TRUE(FilesBelow(program + "/exams").empty());

    // Without --user, the program folder is chosen when it may be written.
    const Result writable = Import({file}, program, user);
    EXPECT_EQ(writable.status, 0) << writable.err;
    EXPECT_TRUE(FileExists(program + "/exams/Kestrel 2030-2034.txt"));

    std::filesystem::remove_all(dir.path() + "/home/.local"); // made by root above
    // The program's exams folder is emptied so that the unprivileged run below can be checked to
    // have written nothing there.
    std::filesystem::remove_all(program + "/exams");
    std::filesystem::create_directories(program + "/exams");
    // As a user, to whom permissions apply: the program's folder is read-only,
    // home is theirs, and a second home may not be written.
    using std::filesystem::perms;
    // Others may enter dir and program/exams but not write them; anyone may write home, so a user
    // folder can be made below it. Nobody but the owner may write locked, so no user folder can be
    // made there.
    std::filesystem::permissions(dir.path(), perms::owner_all | perms::group_read |
                                                 perms::group_exec | perms::others_read |
                                                 perms::others_exec);
    std::filesystem::permissions(program + "/exams", perms::owner_read | perms::owner_exec |
                                                         perms::others_read | perms::others_exec);
    std::filesystem::permissions(dir.path() + "/home", perms::all);
    std::filesystem::create_directories(dir.path() + "/locked");
    std::filesystem::permissions(dir.path() + "/locked", perms::owner_read | perms::owner_exec |
                                                             perms::others_read |
                                                             perms::others_exec);
    Result fallback, blocked;
    {
        // Only inside this scope do both imports run as a user to whom permissions apply.
        AsUnprivilegedUser as_user;
        ASSERT_TRUE(as_user.Active());
        fallback = Import({file}, program, user);
        blocked = Import({file}, program, dir.path() + "/locked/home/zorvane");
    }
    // The owner gets full rights back before the checks below.
    std::filesystem::permissions(program + "/exams", perms::owner_all);
    std::filesystem::permissions(dir.path() + "/locked", perms::owner_all);
    EXPECT_EQ(fallback.status, 0) << fallback.err;
    // The fallback says why the program's folder was not used.
    EXPECT_NE(fallback.out.find("You may not write in the program's folder " + program),
              std::string::npos)
        << fallback.out;
    EXPECT_TRUE(FileExists(user + "/exams/Kestrel 2030-2034.txt"));
    EXPECT_TRUE(FilesBelow(program + "/exams").empty());
    // A user folder that cannot be made: one line, nothing written.
    EXPECT_EQ(blocked.status, 1);
    EXPECT_TRUE(OneLine(blocked.err)) << blocked.err;
    // The line carries the system's reason for the refusal.
    EXPECT_NE(blocked.err.find("Permission denied"), std::string::npos) << blocked.err;
    // The failed attempt made nothing below locked.
    EXPECT_TRUE(FilesBelow(dir.path() + "/locked").empty());
}

// A failed import into the user's own folder takes away the folders it made
// for it; here the pool file cannot be written, as on a full disk.
TEST(ImportCommand, AFailedImportTakesAwayTheFoldersItMade) {
    TempDir dir;
    const std::string file = dir.Write("kestrel.docx", KestrelDocx());
    std::filesystem::create_directories(dir.path() + "/home");
    // The file size limit is set in a forked child so that it binds nothing else; the child
    // reports pass or fail through its exit status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Both the soft and hard limits are 50 bytes per file, which the pool file goes beyond.
        const rlimit small = {50, 50}; // bytes a file may have
        signal(SIGXFSZ, SIG_IGN);      // a write beyond them fails instead
        setrlimit(RLIMIT_FSIZE, &small);
        // The import must fail with status 1 and one line holding the system's text for EFBIG.
        const Result result = Import({"--user", file}, dir.path() + "/usr",
                                     dir.path() + "/home/.local/share/zorvane");
        _exit(result.status == 1 && OneLine(result.err) &&
                      result.err.find(std::strerror(EFBIG)) != std::string::npos
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // home existed before the import; the .local/share/zorvane folders made for it must be gone
    // again.
    EXPECT_TRUE(FilesBelow(dir.path() + "/home").empty());
}
#endif

// Files that are no pool, and a data folder that cannot take one: a one-line
// message, exit status 1, nothing written.
TEST(ImportCommand, BadInputAndUnwritableFolder) {
    TempDir dir;
    const std::string good = dir.Write("kestrel.docx", KestrelDocx());
    // The first 3000 bytes of the document form an archive cut short.
    const std::string damaged = dir.Write("damaged.docx", KestrelDocx().substr(0, 3000));
    const std::string data = dir.path() + "/data";
    std::filesystem::create_directory(data);
#ifndef _WIN32
    // A named pipe with no writer, whose opening for reading waits, and a link to /dev/zero, which
    // never ends: both must give status 1, not a test that hangs.
    const std::string fifo = dir.path() + "/fifo.docx";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir.path() + "/zero.docx";
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
#endif
    std::string nested;
    for (int i = 0; i < 150000; ++i)
        nested += "<w:tbl>";
    // None of these is a pool: a PDF header alone, text with no pool, a picture, a cut archive, a
    // missing path, a folder, special files, and a document nested too deep.
    const std::vector<std::string> files = {
        dir.Write("pool.pdf", "%PDF-1.7\n"),
        dir.Write("notes.txt", "Meeting notes\nNothing to see\n"),
        dir.Write("picture.png", TestDocx::Image("png", 2, 2, 0)),
        damaged,
        dir.path() + "/missing.docx",
        data,
#ifndef _WIN32 // no FIFOs or devices there
        fifo,
        zero,
        "/dev/null",
#endif
        dir.Write("nested.docx", MakeZip({{"word/document.xml", DocumentXml(nested)}})),
    };
    for (const std::string& file : files) {
        const Result result = Import({"--data-dir", data, file});
        EXPECT_EQ(result.status, 1) << file;
        EXPECT_TRUE(OneLine(result.err)) << result.err;
        // The line starts with the file's path as it was given.
        EXPECT_TRUE(StartsWith(result.err, "zorvane-import: " + file)) << result.err;
        // --check refuses each of them with the same status.
        EXPECT_EQ(Import({"--check", file}).status, 1) << file;
    }
    EXPECT_TRUE(FilesBelow(data).empty());

    // The pools folder is a file.
    dir.Write("data/exams", "");
    // exams is a plain file, so no pools folder can be made; the listing shows nothing else was
    // made beside it.
    const Result blocked = Import({"--data-dir", data, good});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_TRUE(OneLine(blocked.err)) << blocked.err;
    EXPECT_EQ(FilesBelow(data), (std::vector<std::string>{"exams"}));
    // A --data-dir that does not exist is not made.
    EXPECT_EQ(Import({"--data-dir", dir.path() + "/missing", good}).status, 1);
}

TEST(ImportCommand, NamesBeyondAsciiForTheDocumentAndTheDataFolder) {
    TempDir dir;
    // German, Greek and Japanese, in UTF-8.
    const std::string file = dir.Write("Pr\xC3\xBC"
                                       "fung \xCE\xA9.docx",
                                       KestrelDocx());
    const std::string data = dir.path() + "/Daten \xE8\xA9\xA6\xE9\xA8\x93";
    // u8path makes the folder from its UTF-8 name, whatever the platform's narrow encoding.
    ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(data)));

    // Twice: the second replaces the files of the first.
    for (int time = 0; time < 2; ++time) {
        // The second run replaces the files of the first.
        const Result result = Import({"--data-dir", data, "--name",
                                      "Kestrel \xC3\x9C"
                                      "bung",
                                      file});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
    }
    // Replacing leaves the pool listed once.
    EXPECT_EQ(ReadWholeFile(data + "/exams/exams"), "Kestrel \xC3\x9C"
                                                    "bung\n");
    EXPECT_TRUE(StartsWith(ReadWholeFile(data + "/exams/Kestrel \xC3\x9C"
                                                "bung.txt"),
                           "Effective=2030-07-01\nPeriod=2030\nName=Kestrel \xC3\x9C"
                           "bung\n\n"));
    EXPECT_TRUE(FileExists(data + "/images/2030-K1.png"));
}

#ifndef _WIN32 // mount namespaces are Linux's
// A data folder on a full file system: one line with the system's reason,
// and the pools there as they were, without temporary files. The folder is a
// small file system of its own, mounted in a mount namespace of a child
// process; where that is not allowed the test is skipped.
TEST(ImportCommand, FullDataFolderChangesNothing) {
    TempDir dir;
    const std::string file = dir.Write("kestrel.docx", KestrelDocx());
    const std::string data = dir.path() + "/data";
    std::filesystem::create_directory(data);
    // The pipe carries the child's report to the parent, since the small file system is mounted
    // only in the child's namespace.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        // A new mount namespace with all mounts made private, so the tmpfs stays in it, and 64 KiB
        // of tmpfs over data; the child exits with 77 where any step is refused.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
            mount("tmpfs", data.c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(77);
        // An existing pool that the failed import must leave as it was.
        std::filesystem::create_directory(data + "/exams");
        std::ofstream(data + "/exams/exams") << "Existing\n";
        std::ofstream(data + "/exams/Existing.txt") << "Effective=2030-07-01\n";
        {
            std::ofstream filler(data + "/filler");
            const std::string block(4096, 'x');
            // Writes 4096-byte blocks until a write or flush fails, by which point the file system
            // is full.
            while (filler << block && filler.flush())
                ;
        }
        const Result result = Import({"--data-dir", data, file});
        // The report is the status, the error text, "--", the pools list, "--", then every file
        // below data.
        std::string report = std::to_string(result.status) + "\n" + result.err + "--\n" +
                             ReadWholeFile(data + "/exams/exams") + "--\n";
        for (const std::string& name : FilesBelow(data))
            report += name + "\n";
        (void)!write(pipe_fds[1], report.data(), report.size());
        _exit(0);
    }
    close(pipe_fds[1]);
    std::string report;
    char buffer[4096];
    // Reads until the child's end of the pipe is closed.
    for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Exit status 77 means the namespace or the mount was refused.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace for a small file system here";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(StartsWith(report, "1\nzorvane-import: ")) << report;
    EXPECT_NE(report.find(std::strerror(ENOSPC)), std::string::npos) << report;
    const std::size_t listing = report.find("--\n");
    ASSERT_NE(listing, std::string::npos);
    // Skipping "1\n" leaves the error text up to the first "--", which must be one line.
    EXPECT_TRUE(OneLine(report.substr(2, listing - 2))) << report;
    // Only the list, the existing pool and the filler remain: no temporary file, no new pool, no
    // images folder.
    EXPECT_EQ(report.substr(listing),
              "--\nExisting\n--\nexams\nexams/Existing.txt\nexams/exams\nfiller\n");
}
#endif

// With --report, the progress and the outcome come as lines of keys and
// values on standard output, errors too, and nothing on standard error.
TEST(ImportCommand, ReportsInLinesAProgramReads) {
    TempDir dir;
    const std::string file = dir.Write("kestrel.docx", KestrelDocx());
    const std::string data = dir.path() + "/data";
    std::filesystem::create_directory(data);
    // The outcome block gives the name, folder, counts and dates; 2034-06-30 is the end date on
    // the document's effective line.
    const std::string outcome = "pool Kestrel 2030-2034\n"
                                "folder " +
                                data +
                                "\n"
                                "subelements 1\ngroups 2\nquestions 2\nfigures 2\n"
                                "effective 2030-07-01\nuntil 2034-06-30\n";
    const Result first = Import({"--report", "--data-dir", data, file});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "");
    // Progress lines come first, then the outcome, with nothing on standard error.
    EXPECT_EQ(first.out, "progress questions 2\nprogress figures 2\n" + outcome);
    // Option order does not matter; importing again adds a replaces line at the end.
    const Result again = Import({"--data-dir", data, "--report", file});
    EXPECT_EQ(again.out, "progress questions 2\nprogress figures 2\n" + outcome +
                             "replaces Kestrel 2030-2034\n");

    // What is left out is a warning line; a failure is an error line.
    const std::string text =
        dir.Write("kestrel.txt", "2030-2034 Kestrel Class\nEffective 7/1/2030\n"
                                 "SUBELEMENT K1 - LORE [1 Group]\n"
                                 "K1A01 (A)\nSee figure K-1.\nA. a\nB. b\n"
                                 "C. c\nD. d\n~~\nK1A02\nNo letter?\nA. a\n"
                                 "B. b\nC. c\nD. d\n~~\n");
    // K1A02 gives no answer letter and is left out with a warning line, and the import still
    // succeeds.
    const Result warned = Import({"--report", "--data-dir", data, text});
    EXPECT_EQ(warned.status, 0);
    EXPECT_NE(warned.out.find("\nwarning K1A02 names no correct letter; left out\n"),
              std::string::npos)
        << warned.out;
    // With --report every failure is an error line on standard output: an empty file gives status
    // 1, and a wrong command line still gives status 2.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } failures[] = {
        {{"--report", dir.Write("empty.txt", "")},
         1,
         "error " + dir.path() + "/empty.txt: the file is empty\n"},
        {{"--report", "--check", file},
         2,
         "error --report and --check cannot be given together (see zorvane-import --help)\n"},
    };
    for (const auto& failure : failures) {
        // data is passed as the program folder, so no --data-dir is needed.
        const Result result = Import(failure.args, data);
        EXPECT_EQ(result.status, failure.status);
        EXPECT_EQ(result.out, failure.out);
        EXPECT_EQ(result.err, "");
    }
}

// Pools the program could not use as it should: one line naming the
// problem, exit status 1, nothing written; --check says why under its report.
TEST(ImportCommand, RefusesPoolsTheProgramCannotUse) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    std::filesystem::create_directory(data);
    const auto pool = [](const std::string& heading, const std::string& questions) {
        return "2030-2034 Kestrel Class\nEffective 7/1/2030\nSUBELEMENT K1 - LORE " + heading +
               "\n" + questions;
    };
    // Each question has answer A and four one-letter choices, so only its name and text vary.
    const auto question = [](const std::string& id, const std::string& text) {
        return id + " (A)\n" + text + "\nA. a\nB. b\nC. c\nD. d\n~~\n";
    };
    // 17 MB of questions, each within the longest texts a pool may hold.
    std::string large = "2030-2034 Kestrel Class\nEffective 7/1/2030\n";
    // Two subelements of 26 groups of 99 questions make 5148 questions of about 3580 bytes each,
    // some 18.4 million bytes or about 17.6 MiB; the message names 17 MB against the 16 MB limit.
    // Texts stay within 2000 and choices within 1000 characters, so no question is left out for
    // its length first.
    for (const char sub : {'1', '2'}) {
        large += std::string("SUBELEMENT K") + sub + " - LORE [26 Groups]\n";
        for (char group = 'A'; group <= 'Z'; ++group)
            for (int n = 1; n <= 99; ++n)
                large += std::string("K") + sub + group + (n < 10 ? "0" : "") + std::to_string(n) +
                         " (A)\n" + std::string(1150, 'x') + "\nA. " + std::string(600, 'a') +
                         "\nB. " + std::string(600, 'b') + "\nC. " + std::string(600, 'c') +
                         "\nD. " + std::string(600, 'd') + "\n~~\n";
    }
    std::string repeated;
    // Three copies of K1A01 and K1A02 make six questions, each name given twice more: 4 repeats.
    for (int i = 0; i < 3; ++i)
        for (const char* id : {"K1A01", "K1A02"})
            repeated += question(id, "Which one?");
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"a name twice", pool("[2 Groups]", question("K1A01", "One?") + question("K1A01", "Two?")),
         "the question name K1A01 is given twice; the program tells questions apart by their "
         "names"},
        {"a document repeated", pool("[1 Group]", repeated),
         "the question name K1A01 and others are given more than once (4 repeats)"},
        {"groups far from the heading",
         pool("[1 Group]",
              question("K1A01", "a") + question("K1B01", "b") + question("K1C01", "c")),
         "subelement K1 has 3 groups where its heading states 1"},
        {"a pool file too large for the program", large,
         "its pool file would be 17 MB, more than the 16 MB the program reads"},
    };
    // Each case rewrites the same pool.txt.
    for (const auto& c : cases) {
        const std::string file = dir.Write("pool.txt", c.text);
        const Result result = Import({"--data-dir", data, file});
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_TRUE(OneLine(result.err)) << c.what << ": " << result.err;
        EXPECT_TRUE(StartsWith(result.err, "zorvane-import: " + file + ": " + c.message))
            << c.what << ": " << result.err;
        // --check also gives status 1, with the message under its report.
        const Result checked = Import({"--check", "--data-dir", data, file});
        EXPECT_EQ(checked.status, 1) << c.what;
        EXPECT_NE(checked.out.find("CANNOT BE IMPORTED: the program could not use this pool:\n  " +
                                   c.message),
                  std::string::npos)
            << c.what << ": " << checked.out;
    }
    // No refused pool wrote anything.
    EXPECT_TRUE(FilesBelow(data).empty());
}

// A publication with titles and texts longer than the program lays out in a
// moment: a title is shortened, a question with a text or choice too long is
// left out with a warning, and the pool written is one the program reads.
TEST(ImportCommand, ShortensTitlesAndLeavesOutTextsTooLong) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    std::filesystem::create_directory(data);
    // 8 MiB of one letter serves as the subelement title, the group title, K1A02's text and
    // K1A03's second choice.
    const std::string huge(8u << 20, 'x');
    const auto question = [](const std::string& id, const std::string& text,
                             const std::string& choice = "b") {
        return id + " (A)\n" + text + "\nA. a\nB. " + choice + "\nC. c\nD. d\n~~\n";
    };
    // K1A04 has a text of exactly 2000 characters and a choice of exactly 1000, right at the
    // limits, so it is kept with K1A01.
    const std::string file = dir.Write(
        "kestrel.txt", "2030-2034 Kestrel Class\nEffective 7/1/2030\nSUBELEMENT K1 - " + huge +
                           " [1 Group]\nK1A - " + huge + "\n" + question("K1A01", "Kept?") +
                           question("K1A02", huge) + question("K1A03", "Choice?", huge) +
                           question("K1A04", std::string(2000, 'q'), std::string(1000, 'c')));
    const Result result = Import({"--report", "--data-dir", data, file});
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* id : {"K1A02", "K1A03"})
        EXPECT_NE(result.out.find(std::string("\nwarning ") + id +
                                  " has a text longer than 2000 characters or a choice longer "
                                  "than 1000 characters; left out\n"),
                  std::string::npos)
            << id << ": " << result.out.substr(0, 2000);
    // The two questions kept are K1A01 and K1A04.
    EXPECT_NE(result.out.find("\nquestions 2\n"), std::string::npos);
    const std::string written = ReadWholeFile(data + "/exams/Kestrel 2030-2034.txt");
    // Over 32 MiB of input gives a pool file under 20000 bytes.
    EXPECT_LT(written.size(), 20000u);
    // Reading the pool back with the program's own ExamTxt reader shows it is one the program
    // takes.
    ExamTxt reader;
    const Exam& exam = reader.readTxtFile(data + "/exams/Kestrel 2030-2034.txt");
    EXPECT_EQ(exam.question_num, 2);
    ASSERT_EQ(exam.subelement.size(), 1u);
    // Characters counts characters, not bytes, and the title was cut to exactly kLongestTitle.
    EXPECT_EQ(PoolFormat::Characters(exam.subelement[0].name), PoolFormat::kLongestTitle);
}

// Pools of one period name their figures' files alike: an import never gives
// another pool's figure other pixels, unless it replaces that very edition.
TEST(ImportCommand, FiguresBelongToTheirPool) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    std::filesystem::create_directory(data);
    // The first import writes images/2030-K1.png.
    ASSERT_EQ(Import({"--data-dir", data, dir.Write("kestrel.docx", KestrelDocx())}).status, 0);
    const std::string figure = ReadWholeFile(data + "/images/2030-K1.png");
    // Builds a one-question pool of period 2030 that cites K1, with the given PNG named "Figure
    // K1".
    const auto practice = [&dir](const std::string& png) {
        TestDocx docx;
        docx.Paragraphs({"2030-2034 Kestrel Class", "Effective 7/01/2030",
                         "SUBELEMENT K1 - PRACTICE - [1 Exam Question - 1 Group]", "K1A01 (A)",
                         "What does figure K1 show?", "A. a", "B. b", "C. c", "D. d", "~~"});
        docx.Picture(png, "png", "Figure K1");
        return dir.Write("practice.docx", docx.Bytes());
    };
    // The same pixels, compressed otherwise.
    wxMemoryInputStream in(figure.data(), figure.size());
    // Decoding and saving again at compression level 0 keeps the pixels but changes the bytes,
    // which the assertion makes sure of.
    wxImage image(in, wxBITMAP_TYPE_PNG);
    image.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, 0);
    wxMemoryOutputStream out;
    ASSERT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::string recompressed(out.GetSize(), '\0');
    out.CopyTo(&recompressed[0], recompressed.size());
    ASSERT_NE(recompressed, figure);

    // A pool of the same period with other pixels would overwrite 2030-K1.png, so it is refused,
    // and the figure and the list stay as they were.
    const Result other = Import({"--data-dir", data, "--name", "Kestrel practice",
                                 practice(TestDocx::Image("png", 4, 4, 50))});
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.err, "zorvane-import: the figure K1 of the pool Kestrel 2030-2034 (" + data +
                             "/images/2030-K1.png) would be replaced by another picture; import "
                             "with another --period to keep the figures of both\n");
    EXPECT_EQ(ReadWholeFile(data + "/images/2030-K1.png"), figure);
    EXPECT_EQ(ReadWholeFile(data + "/exams/exams"), "Kestrel 2030-2034\n");

    // Another period names other files; the same pixels change nothing; the
    // edition itself may change its own figure.
    EXPECT_EQ(Import({"--data-dir", data, "--name", "Kestrel practice", "--period", "2031",
                      practice(TestDocx::Image("png", 4, 4, 50))})
                  .status,
              0);
    // The same pixels in other bytes are accepted, so figures are compared by their pixels.
    EXPECT_EQ(Import({"--data-dir", data, "--name", "Kestrel same", practice(recompressed)}).status,
              0);
    EXPECT_EQ(ReadWholeFile(data + "/exams/exams"),
              "Kestrel 2030-2034\nKestrel practice\nKestrel same\n");
    // Even the edition that owns 2030-K1.png cannot change it while "Kestrel same" uses that file
    // too.
    const Result edition = Import({"--data-dir", data, "--name", "Kestrel 2030-2034",
                                   practice(TestDocx::Image("png", 4, 4, 50))});
    EXPECT_EQ(edition.status, 1) << "Kestrel same shows the figure too";
    std::filesystem::remove(data + "/exams/Kestrel same.txt");
    // Once no other pool shows the figure, the edition may replace it.
    EXPECT_EQ(Import({"--data-dir", data, "--name", "Kestrel 2030-2034",
                      practice(TestDocx::Image("png", 4, 4, 50))})
                  .status,
              0);
    EXPECT_EQ(ReadWholeFile(data + "/images/2030-K1.png"), TestDocx::Image("png", 4, 4, 50));
}

#ifndef _WIN32
// The importer as a program: what the libraries say of a damaged picture,
// and the toolkit of a file name that is not UTF-8, never reaches standard
// error; it holds the importer's own one line, or nothing.
TEST(ImportCommand, NoLibraryNoiseOnStandardError) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    std::filesystem::create_directory(data);
    TestDocx docx;
    docx.Paragraphs({"2030-2034 Kestrel Class", "Effective 7/01/2030",
                     "SUBELEMENT K1 - LORE - [1 Exam Question - 1 Group]", "K1A01 (A)",
                     "What does figure K1 show?", "A. a", "B. b", "C. c", "D. d", "~~"});
    // Empty scans: the decoder finds their data missing, and says so.
    docx.Picture(TestDocx::ProgressiveJpeg(16, 16, 3), "jpeg", "Figure K1");
    // The file name holds a byte that is not UTF-8.
    const std::string file = dir.Write("Pr\xFC"
                                       "fung.docx",
                                       docx.Bytes());
    // The built importer runs as its own process, so anything its libraries write to standard
    // error can be seen.
    const std::string importer = DataFolders::Importer(DataFolders::ExecutableDir());
    // Standard output is discarded and standard error is written to a file that is then read back;
    // WEXITSTATUS unpacks the status system returns.
    const auto run = [&](const std::string& args) {
        const std::string err = dir.path() + "/err";
        const int status = std::system(
            ("'" + importer + "' --data-dir '" + data + "' " + args + " >/dev/null 2>'" + err + "'")
                .c_str());
        return std::make_pair(WEXITSTATUS(status), ReadWholeFile(err));
    };
    // Success leaves standard error entirely empty.
    EXPECT_EQ(run("'" + file + "'"), std::make_pair(0, std::string()));
    EXPECT_TRUE(FileExists(data + "/images/2030-K1.png"));
    const auto failed = run("'" + dir.Write("notes.txt", "Nothing to see\n") + "'");
    EXPECT_EQ(failed.first, 1);
    // A failure writes exactly one line.
    EXPECT_TRUE(OneLine(failed.second)) << failed.second;
}
#endif
