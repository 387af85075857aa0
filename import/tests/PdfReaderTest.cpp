#include "PdfReader.h"
#include "DataFolders.h"
#include "ImportCommand.h"
#include "TestFiles.h"
#include "TestPdf.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// A line of exactly n characters of Courier, ending in the given word.
std::string LineOf(std::size_t n, const std::string& last_word) {
    std::string line;
    while (line.size() + 1 + last_word.size() < n)
        line += line.empty() ? "The" : " words";
    line.resize(n - 1 - last_word.size(), 'x');
    return line + " " + last_word;
}

std::string GrayPixels(int width, int height) {
    return std::string(static_cast<std::size_t>(width) * height, '\x80');
}

// A pool publication as a word processor prints it: a title page, the pool,
// and a page of figures, the first with its caption printed under it.
TestPdf KestrelPdf() {
    TestPdf pdf;
    pdf.Page().Lines({"2030-2034 Kestrel Class", "Effective 7/01/2030 - 6/30/2034"});
    pdf.Page().Lines({
        "SUBELEMENT K1 - STATION LORE - [1 Exam Question - 1 Group]",
        "K1A - Station habits",
        "K1A01 (B)",
        "What does figure K-1 show?",
        "A. A square",
        "B. A circle",
        "C. A triangle",
        "D. A line",
        "~~",
        "K1A02 (D)",
        "Which part of figure K1-2 is on top?",
        "A. The left",
        "B. The right",
        "C. The top",
        "D. All these choices are correct",
        "~~",
        "~~~end of question pool text~~~",
    });
    pdf.Page()
        .Image(72, 72, 200, 150, 40, 30, GrayPixels(40, 30))
        .Text(72, 230, 10, "Figure K-1")
        .Image(72, 300, 100, 100, 20, 20, GrayPixels(20, 20));
    return pdf;
}

std::vector<std::string> NonEmpty(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (!line.empty())
            kept.push_back(line);
    return kept;
}

} // namespace

// A line continues the paragraph before it only where that one was wrapped:
// it reaches the margin, the next line follows at the line pitch, and does
// not begin a question, a choice or an end mark.
TEST(PdfReader, RebuildsWrappedParagraphs) {
    const std::string wrapped = LineOf(76, "the");
    const std::string hyphenated = LineOf(76, "quarter-");
    const std::string long_choice = LineOf(77, "of");
    const std::string spaced = LineOf(76, "a");
    TestPdf pdf;
    pdf.Lines({
        "K1A01 (C)",
        wrapped,
        "question about wrapping?",
        "A. " + hyphenated,
        "wave antenna",
        "B. Short choice",
        "Not joined: the choice before ends early",
        long_choice,
        "C. begins a choice of its own",
        "D. " + spaced,
        "",
        "after an empty line",
        "~~",
    });
    const PoolDocument document = PdfReader::ReadInThisProcess(pdf.Bytes());
    EXPECT_EQ(NonEmpty(document.lines), (std::vector<std::string>{
                                            "K1A01 (C)",
                                            wrapped + " question about wrapping?",
                                            "A. " + hyphenated + "wave antenna",
                                            "B. Short choice",
                                            "Not joined: the choice before ends early",
                                            long_choice,
                                            "C. begins a choice of its own",
                                            "D. " + spaced,
                                            "after an empty line",
                                            "~~",
                                        }));
}

// "P = I²": a smaller digit raised above the line is a superscript digit, as
// the .docx gives it.
TEST(PdfReader, KeepsSuperscripts) {
    TestPdf pdf;
    pdf.Text(72, 100, 10, "C. P = I")
        .Text(72 + 8 * 6, 99.4, 6, "2")
        .Text(72 + 8 * 6 + 3.6 + 6, 100, 10, "x E")
        .Text(72, 112, 10, "R")
        .Text(72 + 6, 118, 6, "1")
        .Text(72 + 6 + 3.6 + 6, 112, 10, "+ R");
    const PoolDocument document = PdfReader::ReadInThisProcess(pdf.Bytes());
    EXPECT_EQ(NonEmpty(document.lines),
              (std::vector<std::string>{"C. P = I\u00B2 x E", "R\u2081 + R"}));
}

// Word sets two spaces where the text has two: "frequency  is". In Helvetica
// a space is 0.278 of the font size.
TEST(PdfReader, KeepsDoubleSpaces) {
    TestPdf pdf;
    pdf.Helvetica()
        .Lines({"E8B04 (B)", "A. a b c"})
        .Text(72, 96, 10, "E8B04 frequency")
        .Text(72 + 76.71 + 5.56, 96, 10, "is");
    const PoolDocument document = PdfReader::ReadInThisProcess(pdf.Bytes());
    EXPECT_EQ(NonEmpty(document.lines),
              (std::vector<std::string>{"E8B04 (B)", "A. a b c", "E8B04 frequency  is"}));
}

// Pictures come in the order the pages draw them, each with the caption
// printed next to it, after the lines above it.
TEST(PdfReader, TakesPicturesWithTheirCaptions) {
    const PoolDocument document = PdfReader::ReadInThisProcess(KestrelPdf().Bytes());
    ASSERT_EQ(document.pictures.size(), 2u);
    EXPECT_EQ(document.pictures[0].description, "Figure K-1");
    EXPECT_EQ(document.pictures[1].description, "");
    EXPECT_GE(document.pictures[0].line, document.lines.size() - 1);
    EXPECT_EQ(document.pictures[1].line, document.lines.size());
    wxMemoryInputStream png(document.pictures[0].data.data(), document.pictures[0].data.size());
    const wxImage image(png, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetSize(), wxSize(40, 30));
}

// Read in a child process, the document arrives whole, and each page is
// told as it is read.
TEST(PdfReader, ReadsInAChildProcess) {
    const std::string bytes = KestrelPdf().Bytes();
    const PoolDocument here = PdfReader::ReadInThisProcess(bytes);
    std::vector<std::pair<int, int>> pages;
    const PoolDocument there =
        PdfReader(DataFolders::Importer(DataFolders::ExecutableDir()))
            .ReadDocument(bytes, [&pages](int page, int of) { pages.emplace_back(page, of); });
    EXPECT_EQ(pages, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(there.lines, here.lines);
    ASSERT_EQ(there.pictures.size(), here.pictures.size());
    for (std::size_t i = 0; i < here.pictures.size(); ++i) {
        EXPECT_EQ(there.pictures[i].line, here.pictures[i].line);
        EXPECT_EQ(there.pictures[i].description, here.pictures[i].description);
        EXPECT_EQ(there.pictures[i].name, here.pictures[i].name);
        EXPECT_EQ(there.pictures[i].data, here.pictures[i].data);
    }
}

TEST(PdfReader, ImportsAPool) {
    TempDir dir;
    const std::string file = dir.Write("kestrel.pdf", KestrelPdf().Bytes());
    std::ostringstream out, err;
    ASSERT_EQ(ImportCommand("/nonexistent").Run({"--data-dir", dir.path(), file}, out, err), 0)
        << err.str();
    EXPECT_EQ(err.str(), "");
    const std::string pool = ReadWholeFile(dir.path() + "/exams/Kestrel 2030-2034.txt");
    EXPECT_NE(pool.find("What does Figure K1 show?"), std::string::npos) << pool;
    const wxImage k1(wxString::FromUTF8(dir.path() + "/images/2030-K1.png"), wxBITMAP_TYPE_PNG);
    const wxImage k1_2(wxString::FromUTF8(dir.path() + "/images/2030-K1-2.png"), wxBITMAP_TYPE_PNG);
    EXPECT_EQ(k1.GetSize(), wxSize(40, 30));
    EXPECT_EQ(k1_2.GetSize(), wxSize(20, 20));
}

// PDFs that hold no pool, or that no pool is like: one line saying why,
// exit status 1, nothing written.
TEST(PdfReader, BadInput) {
    const std::string good = KestrelPdf().Bytes();
    std::string index_broken = good.substr(0, good.size() / 2) + "\n%%EOF\n";
    TestPdf many_pages;
    for (int i = 0; i < 2001; ++i)
        many_pages.Page();
    // Seven question numbers, again and again.
    std::vector<std::string> repeated = {"2030-2034 Kestrel Class",
                                         "SUBELEMENT K1 - LORE - [7 Exam Questions - 1 Group]"};
    for (int i = 0; i < 8; ++i)
        for (int number = 1; number <= 7; ++number)
            repeated.insert(repeated.end(), {"K1A0" + std::to_string(number) + " (A)", "Which?",
                                             "A. a", "B. b", "C. c", "D. d", "~~"});
    TestPdf repeating;
    for (std::size_t at = 0; at < repeated.size(); at += 50)
        repeating.Page().Lines(std::vector<std::string>(
            repeated.begin() + at, repeated.begin() + std::min(at + 50, repeated.size())));
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"scanned", TestPdf().Image(0, 0, 612, 792, 60, 80, GrayPixels(60, 80)).Bytes(),
         "holds no text, only pictures of its pages (a scan?); import the .docx publication"},
        {"locked", KestrelPdf().Lock().Bytes(), "the PDF is locked with a password"},
        {"not a pool", TestPdf().Lines({"Meeting notes", "Nothing to see"}).Bytes(),
         "not a question pool: it has no SUBELEMENT heading"},
        {"cut short", good.substr(0, good.size() / 2),
         "damaged PDF: the file is cut short; download it again"},
        {"index broken", index_broken, "damaged PDF"},
        {"only a header", "%PDF-1.7\n%%EOF\n", "damaged PDF"},
        {"too many pages", many_pages.Bytes(), "the PDF has 2001 pages, more than any"},
        {"question numbers repeated", repeating.Bytes(),
         "the question name K1A01 and others are given more than once (49 repeats)"},
        {"huge image", KestrelPdf().Image(72, 500, 100, 100, 100000, 100000, "x").Bytes(),
         "picture 3 on page 3 has 100000 x 100000 pixels, too large for a figure"},
        {"image data cut short", KestrelPdf().Image(72, 500, 100, 100, 40, 30, "x").Bytes(),
         "picture 3 on page 3 is damaged: its data ends early"},
        {"not a JPEG", KestrelPdf().Image(72, 500, 100, 100, 40, 30, "xyz", "DCTDecode").Bytes(),
         "picture 3 on page 3 is a damaged JPEG image"},
        {"JPEG larger than it says",
         KestrelPdf()
             .Image(72, 500, 100, 100, 40, 30,
                    std::string("\xFF\xD8\xFF\xC0\x00\x0B\x08\xEA\x60\xEA\x60\x01\x01\x11\x00", 15),
                    "DCTDecode")
             .Bytes(),
         "picture 3 on page 3 is a damaged JPEG image"},
    };
    TempDir dir;
    const std::string data = dir.path() + "/data";
    std::filesystem::create_directory(data);
    for (const auto& c : cases) {
        const std::string file = dir.Write("bad.pdf", c.bytes);
        std::ostringstream out, err;
        EXPECT_EQ(ImportCommand("/nonexistent").Run({"--data-dir", data, file}, out, err), 1)
            << c.what;
        EXPECT_EQ(err.str().find("zorvane-import: " + file + ": "), 0u) << c.what << err.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.what << ": " << err.str();
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << c.what << ": " << err.str();
    }
    EXPECT_TRUE(std::filesystem::is_empty(data));
}

#ifndef _WIN32
// The process that reads a PDF ends with the importer, however that ends:
// SIGTERM and SIGINT, which the importer handles and then ends by, SIGKILL,
// which it cannot, or a cancel from the program that runs it; all while the
// pages are read. (On Windows the job object that holds the reading process
// ends it.)
TEST(PdfReader, TheReadingEndsWithTheImporter) {
    const std::string publication =
        std::string(ZORVANE_SHARED_POOLS) +
        "/sources/2026-2030 Technician Pool and Syllabus Public Release Feb 19 2026.pdf";
    if (!FileExists(publication))
        GTEST_SKIP() << "the published pools are not beside the project";
    const std::string importer = DataFolders::Importer(DataFolders::ExecutableDir());
    const struct {
        const char* what;
        int signal_number; // 0: "cancel" on the importer's standard input
        int ended_by;
    } endings[] = {{"SIGTERM", SIGTERM, SIGTERM},
                   {"SIGINT", SIGINT, SIGINT},
                   {"SIGKILL", SIGKILL, SIGKILL},
                   {"cancel", 0, SIGTERM}};
    for (const auto& ending : endings) {
        TempDir dir;
        int output[2], input[2];
        ASSERT_EQ(pipe(output), 0);
        ASSERT_EQ(pipe(input), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(output[1], STDOUT_FILENO);
            dup2(input[0], STDIN_FILENO);
            for (int fd : {output[0], output[1], input[0], input[1]})
                close(fd);
            execl(importer.c_str(), importer.c_str(), "--report", "--data-dir", dir.path().c_str(),
                  publication.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(output[1]);
        close(input[0]);
        FILE* report = fdopen(output[0], "r");
        char line[256];
        ASSERT_NE(std::fgets(line, sizeof line, report), nullptr) << ending.what;
        EXPECT_EQ(std::string(line).compare(0, 15, "progress pages "), 0) << line;
        if (ending.signal_number)
            kill(child, ending.signal_number);
        else
            EXPECT_EQ(write(input[1], "cancel\n", 7), 7);
        int status = 0;
        waitpid(child, &status, 0);
        close(input[1]);
        std::fclose(report);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.ended_by)
            << ending.what << ": " << status;

        // No process reads for it any more.
        const std::string option =
            std::string(PdfReader::kChildOption) + '\0' + std::to_string(child) + '\0';
        auto reading = [&option] {
            for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
                std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
                const std::string command((std::istreambuf_iterator<char>(cmdline)),
                                          std::istreambuf_iterator<char>());
                if (command.find(option) != std::string::npos)
                    return true;
            }
            return false;
        };
        // Soon, not once the reading is done or its limits are reached.
        for (int i = 0; i < 20 && reading(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(reading()) << ending.what;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << ending.what;
    }
}
#endif
