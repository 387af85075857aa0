// poppler's core library as tools/build-windows builds it, linked statically
// into a Windows program: it reads the official PDFs, their pages and the text
// of their first page. Skipped where the publications are not beside the
// project.

#include "GuardedFile.h"

#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Stream.h>
#include <TextOutputDev.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

struct OfficialPdf {
    const char* file; // below the pools folder
    int pages;
    const char* on_first_page;
};

void PrintTo(const OfficialPdf& pdf, std::ostream* os) {
    *os << pdf.file;
}

class PopplerBuildTest : public testing::TestWithParam<OfficialPdf> {};

TEST_P(PopplerBuildTest, ReadsTheOfficialPdf) {
    const std::string path = std::string(ZORVANE_SHARED_POOLS) + "/" + GetParam().file;
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not there";
    const std::string bytes = GuardedFile::Read(path, GuardedFile::kPublicationLimit);
    if (!globalParams)
        globalParams = std::make_unique<GlobalParams>();
    globalParams->setTextEncoding("UTF-8");

    PDFDoc doc(new MemStream(const_cast<char*>(bytes.data()), 0, static_cast<Goffset>(bytes.size()),
                             Object(objNull)));
    ASSERT_TRUE(doc.isOk());
    EXPECT_EQ(doc.getNumPages(), GetParam().pages);
    TextOutputDev text(nullptr, false, 0, false, false);
    doc.displayPage(&text, 1, 72, 72, 0, true, false, false);
    const std::unique_ptr<GooString> words(text.getText(0, 0, 1e5, 1e5));
    ASSERT_TRUE(words);
    EXPECT_NE(words->toStr().find(GetParam().on_first_page), std::string::npos) << words->toStr();
}

INSTANTIATE_TEST_SUITE_P(
    Official, PopplerBuildTest,
    testing::Values(
        OfficialPdf{"sources/2026-2030 Technician Pool and Syllabus Public Release Feb 19 2026.pdf",
                    79, "Technician"},
        OfficialPdf{"sources/General Class Pool and Syllabus 2023-2027 Public Release with 6th "
                    "Errata Feb 4 2026.pdf",
                    87, "General"},
        OfficialPdf{"sources/2024-2028 Extra Class Question Pool and Syllabus Public Release with "
                    "4th Errata Feb 4 2026.pdf",
                    121, "Extra"}));

} // namespace
