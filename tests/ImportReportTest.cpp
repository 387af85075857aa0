// The importer's report as the program reads it.

#include "ImportReport.h"

#include <gtest/gtest.h>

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
    failed.Read("error kestrel.pdf: damaged PDF: it cannot be read");
    EXPECT_FALSE(failed.Succeeded());
    EXPECT_EQ(failed.error, "kestrel.pdf: damaged PDF: it cannot be read");
    // A value is one line.
    EXPECT_EQ(ImportReport::Line("folder", "/a\nb\r"), "folder /a b \n");
}
