#include "PoolDocument.h"
#include "TestDocx.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

std::string Utf16LittleEndian(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

} // namespace

// Plain text as Word saves it, in each of its encodings and line ends.
TEST(PoolDocument, TextInWordsEncodings) {
    const std::vector<std::string> expected = {"COMMISSION\xE2\x80\x99S RULES", "", "T1A01 (C)"};
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8", "COMMISSION\xE2\x80\x99S RULES\n\nT1A01 (C)\n"},
        {"UTF-8 with BOM, CR LF", "\xEF\xBB\xBF"
                                  "COMMISSION\xE2\x80\x99S RULES\r\n\r\nT1A01 (C)"},
        {"CR only", "COMMISSION\xE2\x80\x99S RULES\r\rT1A01 (C)\r"},
        {"Windows-1252", "COMMISSION\x92S RULES\n\nT1A01 (C)\n"},
        {"UTF-16LE with BOM", Utf16LittleEndian(u"\uFEFFCOMMISSION\u2019S RULES\r\n\r\nT1A01 (C)")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PoolDocument::FromText(c.bytes).lines, expected) << c.what;
}

TEST(PoolDocument, LoadTellsFileKinds) {
    TempDir dir;
    EXPECT_EQ(PoolDocument::Load(dir.Write("pool.txt", "a\nb\n")).lines,
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(PoolDocument::Load(dir.Write("pool.docx", TestDocx().Paragraph("a").Bytes())).lines,
              (std::vector<std::string>{"a"}));

    const struct {
        const char* what;
        std::string path;
        const char* message;
    } cases[] = {
        {"PDF cut short", dir.Write("pool.pdf", "%PDF-1.7\n%\xE2\xE3\n"), "cut short"},
        {"Word 97", dir.Write("pool.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10)),
         "Word 97-2003"},
        {"binary", dir.Write("pool.bin", std::string("\x89PNG\r\n\x1A\n\0\0", 10)),
         "not a question pool"},
        {"folder", dir.path(), "Is a directory"},
        {"missing", dir.path() + "/missing.docx", "No such file"},
    };
    for (const auto& c : cases) {
        try {
            PoolDocument::Load(c.path);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
}
