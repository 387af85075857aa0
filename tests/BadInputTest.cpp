// The pool reader given files that are not pools, or pools at the edges of
// what it can meet: each is either read completely or refused with the
// system's reason, and none crashes or hangs it.

#include "Catalogue.h"
#include "ExamTxt.h"
#include "PoolText.h"
#include "TestFiles.h"
#include "utils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

// Each case reads one path and compares the text of the runtime_error it throws with the text the
// system gives for an errno value, so only the exact reason passes.
TEST(BadInput, UnreadableFilesRaiseTheSystemsText) {
    TempDir dir;
    ExamTxt reader;
    // Gives the what() of a runtime_error thrown by readTxtFile, or "no error" when the read
    // succeeds, so a file that is wrongly accepted fails the comparison with a readable value.
    // Exceptions of other types are not caught here and end the test.
    const auto message_for = [&](const std::string& path) -> std::string {
        try {
            reader.readTxtFile(path);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no error";
    };
    // A name in the fresh temporary folder that was never written.
    EXPECT_EQ(message_for(dir.path() + "/missing.txt"), std::strerror(ENOENT));
    // The folder itself is a path that exists, yet it is refused with EISDIR's text rather than
    // read as an empty pool.
    EXPECT_EQ(message_for(dir.path()), std::strerror(EISDIR));
    // An empty path must give the same reason as a missing file.
    EXPECT_EQ(message_for(""), std::strerror(ENOENT));

#ifndef _WIN32 // no /proc and no root to step down from
    // Files that would never end, or end only after gigabytes, are refused
    // before anything is read from them.
    const std::string fifo = dir.path() + "/fifo.txt";
    // ASSERT stops the test if the FIFO cannot be made, because every check after it would then
    // test nothing. Opening a FIFO for reading waits for a writer, so the expected message shows
    // that the reader checks the kind of file before it reads.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(message_for(fifo), "not a regular file");
    const std::string device = dir.path() + "/zero.txt";
    // The link is followed: its target is a device that never reaches end of file, and the reader
    // must still see that it is not a regular file.
    std::filesystem::create_symlink("/dev/zero", device);
    EXPECT_EQ(message_for(device), "not a regular file");
    // The content starts with a valid header, so only the size can cause the refusal. 16u << 20 is
    // 16,777,216 bytes, and the file is made one byte longer, just past the limit.
    const std::string huge = dir.Write("huge.txt", kHeader);
    std::filesystem::resize_file(huge, (16u << 20) + 1);
    EXPECT_EQ(message_for(huge), "larger than 16 MB");

    // A file that opens but whose reading fails is not taken for an empty pool.
    const std::string failing = dir.path() + "/failing.txt";
    // /proc/self/mem stats as a regular file, but a read at its start, address zero, fails. The
    // reader must report that failure, EIO, instead of treating the zero bytes it got as an empty
    // pool.
    std::filesystem::create_symlink("/proc/self/mem", failing);
    EXPECT_EQ(message_for(failing), std::strerror(EIO));

    // Mode 0 takes every permission away from the file, but a privileged process ignores
    // permissions, so the refusal shows only after the step down below.
    const std::string locked = dir.Write("locked.txt", "a\nb\nc\n");
    chmod(locked.c_str(), 0);
    // The temporary folder is opened to others so that the unprivileged user can reach the file,
    // and the failure comes from the file's own mode, not from the folder's.
    chmod(dir.path().c_str(), 0755);
    // From here on the reads are expected to run without privileges. ASSERT stops the test if that
    // could not be arranged, since a privileged reader would read the locked file.
    AsUnprivilegedUser user;
    ASSERT_TRUE(user.Active());
    EXPECT_EQ(message_for(locked), std::strerror(EACCES));
#endif
}

// Text with no header and no questions is accepted, not refused: every field of the resulting Exam
// stays empty.
TEST(BadInput, EmptyFileGivesAnEmptyPool) {
    const Exam exam = ReadPool("");
    EXPECT_EQ(exam.name, "");
    EXPECT_EQ(exam.date, "");
    EXPECT_TRUE(exam.subelement.empty());
}

TEST(BadInput, ArbitraryBytesNeitherCrashNorHang) {
    // Twenty pools of noise: each is read, or refused for a text longer than
    // a pool may hold (a choice that runs on over the noise).
    std::srand(1234);
    // Pieces of pool syntax: question headings, choice prefixes, a malformed "D-", the "~~" end
    // marker, both line endings and brackets. They steer the noise into parser states that random
    // bytes alone would seldom reach. Each row is char[8], which fits "SUBELEM" or "K1A01 (" with
    // its terminator.
    const char pieces[][8] = {"K1A01 (", "A. ",  "B. ", "C. ", "D- ", "D. ", "~~",
                              "\n",      "\r\n", " ",   "[",   "]",   "-",   "SUBELEM"};
    int read = 0;
    for (int pool = 0; pool < 20; ++pool) {
        // A valid header and subelement line come first, so the reader gets past them into
        // question parsing before the noise starts.
        std::string noise = std::string(kHeader) + "SUBELEMENT K1 - A - [x]\n";
        for (int i = 0; i < 1000; ++i) {
            // One step in three appends a single byte of any value from 0 to 255, NUL and bytes
            // above 127 included. The other steps append one of the 14 pieces (112 bytes / 8 bytes
            // per row).
            if (std::rand() % 3 == 0)
                noise += static_cast<char>(std::rand() % 256);
            else
                noise += pieces[std::rand() % (sizeof pieces / sizeof pieces[0])];
        }
        try {
            const Exam exam = ReadPool(noise);
            // When a noisy pool is read, its counts must agree with what it holds: each topic
            // reports a positive count, each question has exactly four choices, and the questions
            // found add up to exam.question_num.
            int counted = 0;
            for (const Subelement& s : exam.subelement) {
                for (const Topic& t : s.topic) {
                    EXPECT_GT(t.question_num, 0);
                    for (const Question& q : t.question) {
                        EXPECT_EQ(q.choice.size(), 4u);
                        ++counted;
                    }
                }
            }
            EXPECT_EQ(counted, exam.question_num);
            ++read;
        } catch (const std::runtime_error& error) {
            // Only the length refusal is allowed. Any other error text is printed with the
            // failure.
            EXPECT_NE(std::string(error.what()).find("more than a pool may hold"),
                      std::string::npos)
                << error.what();
        }
    }
    // More than half of the pools must be read whole, so the test is not passed by refusing almost
    // everything.
    EXPECT_GT(read, 10);
}

TEST(BadInput, PoolOfManyMegabytesIsReadCompletely) {
    // Ten subelements of 26 topics of 40 questions, each half a kilobyte long.
    const std::string text(500, 'q');
    // 10 × 26 × 40 = 10,400 questions, each with a 500-byte text after its name, give more than 5
    // MiB of pool.
    std::string pool = kHeader;
    for (int s = 0; s < 10; ++s) {
        // Subelement s is titled "Part s", which the check on sub.name below relies on.
        pool += "SUBELEMENT K" + std::to_string(s) + " - Part " + std::to_string(s) + " - [x]\n";
        for (char t = 'A'; t <= 'Z'; ++t) {
            // n runs from 10 to 49, giving 40 two-digit numbers, so every name has the same width,
            // e.g. K3Q27.
            for (int n = 10; n < 50; ++n) {
                const std::string name = "K" + std::to_string(s) + t + std::to_string(n);
                // The checks below expect each question's text exactly as given here and its
                // answer to be "one".
                pool += Block(name, name + text);
            }
        }
    }
    // This guards that the pool really is as large as the test claims before anything is read.
    ASSERT_GT(pool.size(), 5u << 20);
    const Exam exam = ReadPool(pool);
    EXPECT_EQ(exam.question_num, 10 * 26 * 40);
    ASSERT_EQ(exam.subelement.size(), 10u);
    for (const Subelement& sub : exam.subelement) {
        EXPECT_EQ(sub.name, "Part " + sub.number);
        ASSERT_EQ(sub.topic.size(), 26u);
        for (const Topic& topic : sub.topic) {
            ASSERT_EQ(topic.question.size(), 40u);
            for (const Question& q : topic.question) {
                EXPECT_EQ(q.value, q.name + text);
                EXPECT_EQ(q.answer, "one");
            }
        }
    }
    // The last question of the last topic, K9Z49, shows that reading went on to the end and kept
    // the order.
    EXPECT_EQ(exam.subelement[9].topic[25].question[39].name, "K9Z49");
}

TEST(BadInput, TextsLongerThanAPoolMayHoldAreRefused) {
    // Lines of many megabytes where the program would lay them out, and the
    // longest texts a pool may hold, in characters of two bytes each.
    const std::string line(8u << 20, 'x');
    std::string never_closed;
    // Four million short lines, 8,000,000 bytes, each far under any limit, that together grow a
    // heading which is never closed.
    for (int i = 0; i < 4'000'000; ++i)
        never_closed += "x\n";
    // Repeats a two-byte character, so longest(200) is 400 bytes. The last case is accepted at
    // these counts, which shows that the limits count characters, not bytes.
    const auto longest = [](std::size_t characters) {
        std::string text;
        for (std::size_t n = 0; n < characters; ++n)
            text += "\xC3\xA9"; // é
        return text;
    };
    const std::string subelement = "SUBELEMENT K1 - A - [x]\n";
    const struct {
        const char* what;
        std::string pool;
        std::string refused; // empty: read whole
    } cases[] = {
        {"a question of one line of 8 MB", subelement + Block("K1A01", line),
         "the text of question K1A01 is longer than 2000 characters, more than a pool may hold"},
        {"a subelement title of 8 MB", "SUBELEMENT K1 - " + line + " - [x]\n" + Block("K1A01"),
         "the title of subelement K1 is longer than 200 characters, more than a pool may hold"},
        {"a heading that never closes, over four million lines",
         "SUBELEMENT K1 - Never closed\n" + never_closed,
         "the title of subelement K1 is longer than 200 characters, more than a pool may hold"},
        {"a choice of 8 MB",
         subelement + "K1A01 (A)\nText?\nA. one\nB. " + line + "\nC. three\nD. four\n~~\n",
         "a choice of question K1A01 is longer than 1000 characters, more than a pool may hold"},
        {"the last choice of 8 MB",
         subelement + "K1A01 (A)\nText?\nA. one\nB. two\nC. three\nD. " + line + "\n~~\n",
         "a choice of question K1A01 is longer than 1000 characters, more than a pool may hold"},
        {"a thousand subelements",
         [] {
             // 1000 copies of one valid subelement, each with a question, against a limit of 100.
             std::string subelements;
             for (int n = 0; n < 1000; ++n)
                 subelements += "SUBELEMENT K1 - A - [x]\n" + Block("K1A01");
             return subelements;
         }(),
         "it has more than 100 subelements, more than a pool may hold"},
        {"the longest texts",
         "SUBELEMENT K1 - " + longest(200) + " - [x]\n" + "K1A01 (A)\n" + longest(2000) + "\nA. " +
             longest(1000) + "\nB. two\nC. three\nD. " + longest(1000) + "\n~~\n",
         ""},
    };
    // Every case must either fail with exactly its expected text or be read. The checks in the try
    // block fit only the last case, the one expected to be read, and refused stays empty when
    // nothing is thrown, which matches that case's empty expectation.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string refused;
        try {
            const Exam exam = ReadPool(std::string(kHeader) + c.pool);
            // ASSERT keeps the indexing below from running on an exam with no questions.
            ASSERT_EQ(exam.question_num, 1);
            EXPECT_EQ(exam.subelement[0].name, longest(200));
            EXPECT_EQ(exam.subelement[0].topic[0].question[0].value, longest(2000));
        } catch (const std::runtime_error& error) {
            refused = error.what();
        }
        EXPECT_EQ(refused, c.refused);
    }
}

TEST(BadInput, BytesAbove127AreKeptAsRead) {
    // Characters U+0080 to U+00FF in a Latin-1 pool and in a UTF-8 pool.
    std::string latin1, utf8;
    std::wstring characters;
    // For each code point from 0x80 to 0xFF, the Latin-1 text gets the single byte and the UTF-8
    // text its two-byte form. For example, 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    for (int c = 0x80; c <= 0xFF; ++c) {
        latin1 += static_cast<char>(c);
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
        characters += static_cast<wchar_t>(c);
    }
    // Each text serves as the subelement title, the question text and choice B, which the heading
    // "(B)" marks as the answer.
    for (const std::string& text : {latin1, utf8}) {
        const Exam exam =
            ReadPool(std::string(kHeader) + "SUBELEMENT K1 - " + text + " - [x]\n" + "K1A01 (B)\n" +
                     text + "\nA. one\nB. " + text + "\nC. three\nD. four\n~~\n");
        ASSERT_EQ(exam.question_num, 1);
        const Question& q = exam.subelement[0].topic[0].question[0];
        EXPECT_EQ(exam.subelement[0].name, text);
        EXPECT_EQ(q.value, text);
        EXPECT_EQ(q.answer, text);
        // Both show as the same characters.
        EXPECT_EQ(Str2WStr(q.value), wxString(characters));
    }
}

#ifndef _WIN32 // FIFOs and Unix permissions
// Catalogues that are not what they should be: what the pool dialog then
// lists, and the one-line problem the user is told (none: nothing to tell).
TEST(BadInput, CataloguesListWhatTheyCanAndSayWhatTheyCannot) {
    TempDir dir;
    const std::string program = dir.path() + "/program/";
    const std::string user = dir.path() + "/user/";
    std::filesystem::create_directories(program + "exams");
    std::filesystem::create_directories(user + "exams");
    // One FIFO outside both data folders. Cases link it into place where they need it.
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The mode is set again after mkfifo because the umask may have removed bits from the mode
    // given there.
    chmod(fifo.c_str(), 0666); // open to the user the test runs as
    // Binary mode writes NUL and \r bytes unchanged. The temporary stream is closed at the end of
    // the statement, so the file is complete before Read runs.
    const auto write = [](const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    };
    // Every case starts from an empty program exams folder and no user folder at all, so "user
    // folder missing" needs no setup of its own.
    const auto reset = [&] {
        std::filesystem::remove_all(program + "exams");
        std::filesystem::remove_all(user);
        std::filesystem::create_directories(program + "exams");
    };
    const std::string catalogue_path = program + "exams/exams";
    const std::string dash = " \xE2\x80\x94 ";
    const struct {
        const char* what;
        std::function<void()> make;
        std::vector<std::string> names; // entry names as bytes, program's then user's
        std::vector<std::string> problems;
    } cases[] = {
        {"program catalogue missing",
         [] {},
         {},
         {"The pool catalogue " + catalogue_path + " cannot be read: " + std::strerror(ENOENT)}},
        {"program catalogue a FIFO",
         [&] { std::filesystem::create_symlink(fifo, catalogue_path); },
         {},
         {"The pool catalogue " + catalogue_path + " cannot be read: not a regular file"}},
        {"line with a NUL byte",
         [&] { write(catalogue_path, std::string("Good\nBad\0.txt\nAlso good\n", 23)); },
         {"Good", "Also good"},
         {"Line 2 of the pool catalogue " + catalogue_path +
          " holds a NUL byte and names no file: it is left out."}},
        {"Latin-1 line kept as its bytes",
         [&] {
             // The literal is split because a hex escape takes in every hex digit that follows it,
             // and "b" is one.
             write(catalogue_path, "\xDC"
                                   "bung\n");
         },
         {"\xDC"
          "bung"},
         {}},
        {"user folder missing", [&] { write(catalogue_path, "A\n"); }, {"A"}, {}},
        {"user folder without a catalogue",
         [&] {
             write(catalogue_path, "A\n");
             std::filesystem::create_directories(user + "exams");
         },
         {"A"},
         {}},
        {"user folder unreadable",
         [&] {
             write(catalogue_path, "A\n");
             std::filesystem::create_directories(user + "exams");
             write(user + "exams/exams", "B\n");
             // The user's exams folder gets mode 0. The expected result lists only the program's
             // entry and reports no problem.
             chmod((user + "exams").c_str(), 0);
         },
         {"A"},
         {}},
        {"user catalogue a FIFO",
         [&] {
             write(catalogue_path, "A\n");
             std::filesystem::create_directories(user + "exams");
             std::filesystem::create_symlink(fifo, user + "exams/exams");
         },
         {"A"},
         {"The pool catalogue " + user + "exams/exams cannot be read: not a regular file"}},
    };
    // Lets the unprivileged user pass through the temporary folder into both data folders.
    chmod(dir.path().c_str(), 0755);
    for (const auto& c : cases) {
        reset();
        c.make();
        // Made after reset and make, so only the Read runs without privileges, and it ends with
        // each loop pass.
        AsUnprivilegedUser as_user; // to whom permissions apply
        ASSERT_TRUE(as_user.Active());
        const Catalogue catalogue = Catalogue::Read(program, user);
        std::vector<std::string> names;
        for (const Catalogue::Entry& entry : catalogue.entries)
            names.push_back(entry.name);
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(catalogue.problems, c.problems) << c.what;
    }
    // Gives the user's exams folder back the permissions that the "user folder unreadable" case
    // took away, before it is reset below.
    chmod((user + "exams").c_str(), 0755);

    // A pool file that is a FIFO or huge is glanced at, never waited on or read whole.
    reset();
    // The FIFO is only glanced at, so its label is the bare name, with no state. The huge file is
    // 20 << 20 = 20,971,520 bytes past its header, over the 16 MB limit, yet its label still shows
    // the state taken from its first line.
    write(catalogue_path, "Pipe\nHuge\n");
    std::filesystem::create_symlink(fifo, program + "exams/Pipe.txt");
    write(program + "exams/Huge.txt", "Effective=2026-07-01\n" + std::string(20 << 20, 'x'));
    const Catalogue catalogue = Catalogue::Read(program, user);
    ASSERT_EQ(catalogue.entries.size(), 2u);
    EXPECT_EQ(catalogue.entries[0].Label({2026, 12, 1}), "Pipe");
    EXPECT_EQ(catalogue.entries[1].Label({2026, 12, 1}),
              "Huge" + dash + "in force until 2030-06-30");
}
#endif
