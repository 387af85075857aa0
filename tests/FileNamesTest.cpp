// Files whose names hold characters beyond ASCII, as a user names them in any
// language: every way the program opens a file reaches them. On Windows this is
// the wide-character path; the 8-bit code page could not name them.

#include "ExamTxt.h"
#include "GuardedFile.h"
#include "PlatformFiles.h"
#include "PoolText.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// German, Greek, Japanese and a symbol, in UTF-8.
const char* const kNames[] = {"\xC3\x9C"
                              "bung",
                              "\xCE\xA9 \xC3\x97\xC2\xB2", "\xE8\xA9\xA6\xE9\xA8\x93",
                              "Pr\xC3\xBC"
                              "fung \xE2\x80\x93 2030"};

} // namespace

TEST(FileNames, PoolsAndFilesUnderAnyNameAreRead) {
    TempDir dir;
    for (const char* name : kNames) {
        const std::string folder = dir.path() + "/" + name;
        ASSERT_TRUE(std::filesystem::create_directory(PlatformFiles::Path(folder))) << name;
        const std::string content =
            kHeader + std::string("SUBELEMENT K1 - A [1]\n") + Block("K1A01");
        const std::string pool = dir.Write(std::string(name) + "/" + name + ".txt", content);

        EXPECT_TRUE(FileExists(pool)) << name;
        EXPECT_EQ(GuardedFile::Read(pool, GuardedFile::kTextLimit), content);
        PlatformFiles::Status status;
        ASSERT_EQ(PlatformFiles::GetStatus(pool, status), 0) << name;
        EXPECT_TRUE(S_ISREG(status.st_mode));
        ASSERT_EQ(PlatformFiles::GetStatus(folder, status), 0) << name;
        EXPECT_TRUE(S_ISDIR(status.st_mode));

        ExamTxt reader;
        EXPECT_EQ(reader.readTxtFile(pool).question_num, 1) << name;
        std::ifstream stream(PlatformFiles::Path(pool), std::ios::binary);
        std::string first_line;
        EXPECT_TRUE(std::getline(stream, first_line)) << name;
    }
}
