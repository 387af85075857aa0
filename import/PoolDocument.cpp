/*
 * Turns a pool file into lines of UTF-8 text. Load reads the file under a size limit and picks a
 * reader by its first bytes (a zip archive, a PDF header, an old Word compound file), not by its
 * name. It refuses a file whose name or early bytes claim a format that its start does not bear
 * out. Anything else goes to FromText, which picks the encoding by byte order mark, then by
 * PoolFormat::IsUtf8, else Windows-1252, and then splits the result into lines.
 */
#include "PoolDocument.h"

#include "DocxReader.h"
#include "GuardedFile.h"
#include "PoolFormat.h"
#ifndef ZORVANE_NO_PDF
#include "PdfReader.h"
#endif

#include <stdexcept>

namespace {

// The size test comes first, so a string shorter than the prefix is never a match, and compare
// never reaches past its end.
bool StartsWith(const std::string& bytes, const char* prefix, std::size_t length) {
    return bytes.size() >= length && bytes.compare(0, length, prefix, length) == 0;
}

// Only name is lowered, and only its ASCII letters, so end must be given in lower case:
// "Pool.DOCX" matches ".docx".
bool EndsWithIgnoringCase(const std::string& name, const std::string& end) {
    if (name.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        const char c = name[name.size() - end.size() + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != end[i])
            return false;
    }
    return true;
}

// PDF readers look this far into a file for its header. This reader takes a
// PDF only with the header first: one with bytes before it is damaged.
const std::size_t kPdfHeaderRange = 1024;

// The two bytes of the byte order mark are skipped by starting at index 2; a trailing odd byte is
// never read, because each unit needs i + 1 in range.
std::string FromUtf16(const std::string& bytes, bool little_endian) {
    std::string text;
    text.reserve(bytes.size());
    const auto unit = [&](std::size_t i) {
        const unsigned char first = static_cast<unsigned char>(bytes[i]);
        const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
        // For example, bytes 0x41 0x00 give unit 0x0041 in little-endian order and 0x4100 in
        // big-endian order.
        return little_endian ? second << 8 | first : first << 8 | second;
    };
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        char32_t code = static_cast<char32_t>(unit(i));
        // A high surrogate followed by a low one makes one code point: 0xD83D then 0xDE00 give
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) <= 0xDFFF) {
            code =
                0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(unit(i + 2)) - 0xDC00);
            // Steps over the low surrogate; the loop's own step of 2 then moves to the next unit.
            i += 2;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            throw std::runtime_error("not a text document: damaged UTF-16 text");
        }
        PoolFormat::AppendUtf8(text, code);
    }
    return text;
}

// What Word saves as "Windows (default)" text. The five bytes the code page
// leaves undefined become the replacement character.
std::string FromWindows1252(const std::string& bytes) {
    static const unsigned short high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Bytes outside 0x80 to 0x9F keep their own value as the code point, so 0xE9 becomes
        // U+00E9; the others index high by their offset from 0x80.
        PoolFormat::AppendUtf8(text, byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte);
    }
    return text;
}

// Splits text from its offset at LF, CR LF or CR.
std::vector<std::string> SplitLines(const std::string& text, std::size_t from) {
    std::vector<std::string> lines;
    std::size_t start = from;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        // Checked at each line end before the line is stored, so a text with more lines throws
        // before the vector grows any further.
        if (lines.size() >= PoolDocument::kMostLines)
            throw std::runtime_error("too large to be a question pool: more than " +
                                     std::to_string(PoolDocument::kMostLines) + " lines");
        lines.emplace_back(text, start, i - start);
        // CR LF counts as one break, so "a\r\n\nb" gives "a", "", "b".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without a break is kept; a text that ends in a break gives no empty line after
    // it.
    if (start < text.size())
        lines.emplace_back(text, start, text.size() - start);
    return lines;
}

} // namespace

PoolDocument PoolDocument::Load(const std::string& path, const std::string& importer,
                                const PageRead& page_read) {
    const std::string bytes = GuardedFile::Read(path, GuardedFile::kPublicationLimit);
    if (bytes.empty())
        throw std::runtime_error("the file is empty");
    // By the file's first bytes, whatever its name says.
    if (StartsWith(bytes, "PK\x03\x04", 4))
        return DocxReader().ReadDocument(bytes);
#ifdef ZORVANE_NO_PDF
    // Marks the parameters as used when PDF reading is compiled out.
    static_cast<void>(importer);
    static_cast<void>(page_read);
    if (StartsWith(bytes, "%PDF-", 5))
        throw std::runtime_error("PDF import is not available in this build; import the .docx");
#else
    if (StartsWith(bytes, "%PDF-", 5))
        return PdfReader(importer).ReadDocument(bytes, page_read);
#endif
    // The signature of the compound files older Word versions save.
    if (StartsWith(bytes, "\xD0\xCF\x11\xE0", 4))
        throw std::runtime_error("Word 97-2003 files cannot be read; save it as .docx");
    // A publication whose first bytes were lost is no text either.
    if (EndsWithIgnoringCase(path, ".pdf") || bytes.find("%PDF-") < kPdfHeaderRange)
        throw std::runtime_error("damaged PDF: it does not begin as a PDF does; download it again");
    if (EndsWithIgnoringCase(path, ".docx"))
        throw std::runtime_error(
            "damaged .docx document: it is not the zip archive a .docx is; download it again");
    // A file that is none of the formats above is taken as text, whatever its name.
    return FromText(bytes);
}

PoolDocument PoolDocument::FromText(const std::string& bytes) {
    // The limit is checked before any decoding; the message gives it in MB, 64u << 20 >> 20 = 64.
    if (bytes.size() > kLargestText)
        throw std::runtime_error("too large to be a question pool: more than " +
                                 std::to_string(kLargestText >> 20) + " MB of text");
    PoolDocument document;
    if (StartsWith(bytes, "\xFF\xFE", 2) || StartsWith(bytes, "\xFE\xFF", 2)) {
        // FF FE at the start means little-endian order, FE FF big-endian.
        document.lines = SplitLines(FromUtf16(bytes, bytes[0] == '\xFF'), 0);
        return document;
    }
    // Tested only after the UTF-16 case, because UTF-16 text holds zero bytes; in any other text a
    // zero byte means a binary file.
    if (bytes.find('\0') != std::string::npos)
        throw std::runtime_error("not a question pool: neither a .docx document nor text");
    // A UTF-8 byte order mark is skipped on both paths, so it never reaches the first line.
    const std::size_t start = StartsWith(bytes, "\xEF\xBB\xBF", 3) ? 3 : 0;
    if (PoolFormat::IsUtf8(bytes, start))
        document.lines = SplitLines(bytes, start);
    else
        document.lines = SplitLines(FromWindows1252(bytes.substr(start)), 0);
    return document;
}
