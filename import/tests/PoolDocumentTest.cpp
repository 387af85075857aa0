/*
 * Tests that PoolDocument turns plain text in each encoding and line end Word saves into the same
 * lines, and that Load tells file kinds by their bytes and size as well as their names. Each file
 * is written into a TempDir, and Load is given the importer path found beside the test executable.
 * Each refused file must raise a std::runtime_error whose text holds the expected phrase on a
 * single line. The PDF case expects a different message when the build defines ZORVANE_NO_PDF.
 */
#include "PoolDocument.h"
#include "DataFolders.h"
#include "TestDocx.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// Each UTF-16 code unit becomes two bytes, low byte first: U+2019 gives 0x19 then 0x20, and the
// byte order mark U+FEFF gives 0xFF then 0xFE.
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
    // Every case must give these three lines: a final line end adds no empty line, the blank
    // middle line stays, and Windows-1252 0x92 and UTF-16 U+2019 both come out as the UTF-8 bytes
    // E2 80 99.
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
    const std::string importer = DataFolders::Importer(DataFolders::ExecutableDir());
    EXPECT_EQ(PoolDocument::Load(dir.Write("pool.txt", "a\nb\n"), importer).lines,
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(
        PoolDocument::Load(dir.Write("pool.docx", TestDocx().Paragraph("a").Bytes()), importer)
            .lines,
        (std::vector<std::string>{"a"}));

    // Files that are no documents, and documents too large to be a pool.
#ifndef _WIN32 // no FIFOs or devices there
    const std::string fifo = dir.path() + "/fifo.docx";
    // A FIFO and a link to /dev/zero carry a .docx name, so only a check of the file's kind, not
    // its name, turns them away.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir.path() + "/zero.docx";
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
#endif
    // Sparse: no disk space for its size.
    const std::string huge = dir.Write("huge.docx", "PK\x03\x04");
    // 256 << 20 is 268435456, so the file is one byte over 256 MB; resize_file extends it without
    // writing data.
    std::filesystem::resize_file(huge, (256 << 20) + 1);
    const std::string much_text = dir.Write("much.txt", "");
    // One byte over 64 MB (67108864 bytes) of zero bytes, under the 256 MB limit, so it reaches
    // the text-size limit instead.
    std::filesystem::resize_file(much_text, (64 << 20) + 1);
    const struct {
        const char* what;
        std::string path;
        const char* message;
    } cases[] = {
#ifdef ZORVANE_NO_PDF
        {"PDF", dir.Write("pool.pdf", "%PDF-1.7\n%\xE2\xE3\n"), "PDF import is not available"},
#else
        {"PDF cut short", dir.Write("pool.pdf", "%PDF-1.7\n%\xE2\xE3\n"), "cut short"},
#endif
        {"empty", dir.Write("empty.pdf", ""), "the file is empty"},
        {"PDF without its first bytes", dir.Write("lost.bin", std::string("\0\0%PDF-1.7\n", 11)),
         "damaged PDF: it does not begin as a PDF does"},
        {"named PDF", dir.Write("named.pdf", std::string("\x89\0\x12obj", 7)), "damaged PDF"},
        {"named .docx", dir.Write("named.DOCX", "SUBELEMENT"), "damaged .docx document"},
        {"Word 97", dir.Write("pool.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10)),
         "Word 97-2003"},
        {"binary", dir.Write("pool.bin", std::string("\x89PNG\r\n\x1A\n\0\0", 10)),
         "not a question pool"},
        {"folder", dir.path(), "Is a directory"},
        {"missing", dir.path() + "/missing.docx", "No such file"},
#ifndef _WIN32
        {"FIFO", fifo, "not a regular file"},
        {"link to /dev/zero", zero, "not a regular file"},
        {"device", "/dev/null", "not a regular file"},
#endif
        {"over 256 MB", huge, "larger than 256 MB"},
        {"over 64 MB of text", much_text,
         "too large to be a question pool: more than 64 MB of text"},
        {"too many lines", dir.Write("lines.txt", std::string(PoolDocument::kMostLines + 1, '\n')),
         "too large to be a question pool: more than 1000000 lines"},
    };
    for (const auto& c : cases) {
        try {
            PoolDocument::Load(c.path, importer);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.what << ": " << error.what();
            // Messages are printed one per line, so none may hold a line break of its own.
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << c.what;
        }
    }
}
