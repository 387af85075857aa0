// The importer's report as the program reads it.

#include "ImportReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

// Each Read takes one line, a keyword and its value. Done is pages read over pages, so 20 of 80
// gives 0.2.
TEST(ImportReport, ReadsProgressAndOutcome) {
    ImportReport report;
    EXPECT_EQ(report.Done(), 0);
    report.Read("progress pages 20 80");
    EXPECT_DOUBLE_EQ(report.Done(), 0.2);
    for (const char* line :
         {"progress pages 80 80", "progress questions 409", "progress figures 3",
          "progress paragraphs 12", "colour blue",
          "warning T1A01 names no correct letter; left out", "pool Technician 2026-2030",
          "folder /home/ann/my pools", "subelements 10", "groups 35", "questions 409", "figures x3",
          "effective 2026-07-01", "until 2030-06-30", "replaces Technician 2026-2030"})
        report.Read(line);
    // Progress counts fill the *_found fields, while the lines after "pool" fill the description.
    EXPECT_EQ(report.questions_found, 409);
    EXPECT_EQ(report.figures_found, 3);
    EXPECT_EQ(report.warnings, std::vector<std::string>{"T1A01 names no correct letter; left out"});
    EXPECT_EQ(report.pool, "Technician 2026-2030");
    EXPECT_EQ(report.folder, "/home/ann/my pools");
    EXPECT_EQ(report.questions, 409);
    EXPECT_EQ(report.figures, 0); // not a count
    EXPECT_EQ(report.until, "2030-06-30");
    EXPECT_EQ(report.replaces, "Technician 2026-2030");
    EXPECT_TRUE(report.Succeeded());
    EXPECT_EQ(report.Done(), 1);

    ImportReport failed;
    // An error line keeps its whole message, colons included, and the report fails.
    failed.Read("error kestrel.pdf: damaged PDF: it cannot be read");
    EXPECT_FALSE(failed.Succeeded());
    EXPECT_EQ(failed.error, "kestrel.pdf: damaged PDF: it cannot be read");
    // A value is one line.
    EXPECT_EQ(ImportReport::Line("folder", "/a\nb\r"), "folder /a b \n");
}

// A broken or replaced importer: whatever it writes, what is kept stays
// small and says no more than the protocol allows.
TEST(ImportReport, KeepsLittleOfWhatABrokenImporterWrites) {
    struct Case {
        const char* what;
        std::string written;
        std::function<void(const ImportReport&)> check;
    };
    const std::string endless_line(50 << 20, 'x');
    std::string warnings;
    for (int n = 0; n < 100000; ++n)
        warnings += "warning T1A01 left out\n";
    const Case cases[] = {
        {"a line without end", endless_line + "\nerror " + endless_line,
         [](const ImportReport& report) {
             // The error value is cut to kLongestLine less the 6 characters of "error ".
             EXPECT_EQ(report.error.size(), ImportReport::kLongestLine - 6);
         }},
        {"a flood of warnings", warnings,
         [](const ImportReport& report) {
             // Only kMostWarnings texts are kept, while warnings_given still counts all 100000.
             EXPECT_EQ(report.warnings.size(), ImportReport::kMostWarnings);
             EXPECT_EQ(report.warnings_given, 100000);
         }},
        {"more pages read than there are", "progress pages 999999999 3\n",
         [](const ImportReport& report) {
             // Pages read is clamped to the page count, 999999999 down to 3, so Done never passes
             // 1.
             EXPECT_EQ(report.pages_read, 3);
             EXPECT_LE(report.Done(), 1);
         }},
        {"a second outcome",
         "pool Kestrel\nquestions 12\npool Evil Pool\nquestions 999999999\n"
         "error late\nprogress pages 1 2\n",
         [](const ImportReport& report) {
             // Only the first outcome counts. The second pool line, its counts, and a later error
             // or progress line are all ignored.
             EXPECT_EQ(report.pool, "Kestrel");
             EXPECT_EQ(report.questions, 12);
             EXPECT_TRUE(report.error.empty());
             EXPECT_EQ(report.pages, 0);
         }},
        {"a description without a pool", "questions 999999999\nfolder /etc\n",
         [](const ImportReport& report) {
             // Description lines before any pool line are dropped, and without a pool the report
             // does not succeed.
             EXPECT_EQ(report.questions, 0);
             EXPECT_TRUE(report.folder.empty());
             EXPECT_FALSE(report.Succeeded());
         }},
        {"an error after the pool", "error it failed\npool Evil Pool\nquestions 5\n",
         [](const ImportReport& report) {
             // Once an error is read, a pool and its counts that follow are ignored.
             EXPECT_FALSE(report.Succeeded());
             EXPECT_TRUE(report.pool.empty());
             EXPECT_EQ(report.questions, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In pieces, as a pipe gives it.
        ImportReport report;
        // Pieces of 4093 bytes cut lines at arbitrary places, so Take has to carry a partial line
        // into the next piece, and End comes after the last one.
        for (std::size_t at = 0; at < c.written.size(); at += 4093)
            report.Take(c.written.data() + at, std::min<std::size_t>(4093, c.written.size() - at));
        report.End();
        c.check(report);
    }
}
