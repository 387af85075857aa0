/*
 * Tests the narrow-to-wide text conversions Str2WStr and WStr2Str and the truncating ShortenText.
 * Each conversion case decodes bytes, compares the resulting code points, and, where valid UTF-8
 * is given, converts back to the same bytes. ShortenText cases pair a text and its character and
 * line limits with the exact output, including the appended note that gives the full length with
 * thousands separators.
 */
#include "utils.h"

#include <gtest/gtest.h>

namespace {

// The characters of s; a surrogate pair (UTF-16, on Windows) is one.
std::u32string CodePoints(const wxString& s) {
    std::u32string out;
    for (wxString::const_iterator it = s.begin(); it != s.end(); ++it) {
        const auto cp = static_cast<char32_t>((*it).GetValue());
        // A high surrogate followed by a low one merges into one code point, e.g. D83D then DCFB
        // gives 0x10000 + (0x3D << 10) + 0xFB = 0x1F4FB, the emoji case below; where wide
        // characters are 32-bit this branch never fires.
        if (!out.empty() && cp >= 0xDC00 && cp <= 0xDFFF && out.back() >= 0xD800 &&
            out.back() <= 0xDBFF)
            out.back() = 0x10000 + ((out.back() - 0xD800) << 10) + (cp - 0xDC00);
        else
            out += cp;
    }
    return out;
}

} // namespace

TEST(TextConversion, PoolCharactersDecodeAsUtf8) {
    struct Case {
        const char* narrow;
        std::u32string wide;
    };
    const Case cases[] = {
        {"SUBELEMENT T1 \xE2\x80\x93 COMMISSION\xE2\x80\x99S RULES",
         U"SUBELEMENT T1 \u2013 COMMISSION\u2019S RULES"},
        {"A. P = I \xC3\x97 E", U"A. P = I \u00D7 E"},
        {"\xE2\x80\x9C"
         "a quote"
         "\xE2\x80\x9D",
         U"\u201Ca quote\u201D"},
        {"frequency\xC2\xA0"
         "band 90\xC2\xB0",
         U"frequency\u00A0band 90\u00B0"},
        {"emoji \xF0\x9F\x93\xBB", U"emoji \U0001F4FB"},
        {"plain ASCII ~~ [97.1]", U"plain ASCII ~~ [97.1]"},
    };
    for (const Case& c : cases) {
        const wxString wide = Str2WStr(c.narrow);
        EXPECT_EQ(CodePoints(wide), c.wide) << c.narrow;
        // Valid UTF-8 must survive the round trip byte for byte.
        EXPECT_EQ(WStr2Str(wide), c.narrow);
        // The toolkit can carry it: its own UTF-8 form is not empty.
        EXPECT_EQ(std::string(wide.utf8_str().data()), c.narrow);
    }
}

// Any byte sequence that is not valid UTF-8 decodes byte by byte, each byte becoming the code
// point of equal value, so no input is lost or rejected.
TEST(TextConversion, BytesOutsideUtf8AreLatin1) {
    struct Case {
        std::string narrow;
        std::u32string wide;
    };
    const Case cases[] = {
        {"caf\xE9", U"caf\u00E9"},                               // Latin-1 pool
        {"\x96 dash \x93q\x94", U"\u0096 dash \u0093q\u0094"},   // Windows-1252 bytes
        {"\xC0\x80", U"\u00C0\u0080"},                           // overlong NUL
        {"\xE2\x80", U"\u00E2\u0080"},                           // cut short
        {"\xED\xA0\x80", U"\u00ED\u00A0\u0080"},                 // surrogate
        {"\xF4\x90\x80\x80", U"\u00F4\u0090\u0080\u0080"},       // past U+10FFFF
        {"\xE2\x80\x93\xFF\xE2\x80\x93", U"\u2013\u00FF\u2013"}, // good, bad, good
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const Case& c : cases) {
        const wxString wide = Str2WStr(c.narrow);
        EXPECT_EQ(CodePoints(wide), c.wide);
        // Checks that the decoded string still has a UTF-8 form whenever the input had any bytes.
        EXPECT_FALSE(wide.utf8_str().length() == 0 && !c.narrow.empty());
    }
    // The round trip is not byte-identical here: the single Latin-1 byte comes back as its
    // two-byte UTF-8 encoding.
    EXPECT_EQ(WStr2Str(Str2WStr("caf\xE9")), "caf\xC3\xA9");
}

TEST(TextConversion, AsciiPassesBothWaysUnchanged) {
    std::string all;
    for (int c = 1; c < 128; ++c)
        all += static_cast<char>(c);
    // Equal lengths show one wide character per ASCII byte; NUL is left out because it would end
    // the C string.
    EXPECT_EQ(Str2WStr(all).length(), all.size());
    EXPECT_EQ(WStr2Str(Str2WStr(all)), all);
    EXPECT_EQ(WStr2Str(wxString(L"K1A01")), "K1A01");
    EXPECT_EQ(Str2WStr(""), wxString());
}

TEST(ShortenText, TextsLongerThanAnyQuestionAreCutWithANote) {
    const std::string note = "\xE2\x80\xA6 (shortened: the pool gives ";
    const std::string e_acute = "\xC3\xA9";
    struct Case {
        std::string text;
        std::size_t max_chars;
        std::size_t max_lines;
        std::string shown;
    };
    // With \xFF\xFE, each invalid byte counts as one character, giving 5, and the kept prefix
    // holds the original bytes. In the newline case, thirty lines allow only 29 separators.
    const Case cases[] = {
        {"What is a dipole?", 2000, 30, "What is a dipole?"},
        {"abcde", 5, 30, "abcde"},
        {"abcdef", 5, 30, "abcde" + note + "6 characters)"},
        {"", 0, 1, ""},
        // Characters, not bytes: a two-byte character is never split.
        {e_acute + e_acute + e_acute, 2, 30, e_acute + e_acute + note + "3 characters)"},
        {"\xFF\xFE"
         "abc",
         3, 30,
         "\xFF\xFE"
         "a" +
             note + "5 characters)"},
        {"one\ntwo", 2000, 2, "one\ntwo"},
        {"one\ntwo\nthree", 2000, 2, "one\ntwo" + note + "13 characters)"},
        {std::string(1'048'576, 'x'), 3, 30, "xxx" + note + "1,048,576 characters)"},
        {std::string(1'000, 'x'), 999, 30, std::string(999, 'x') + note + "1,000 characters)"},
        {std::string(100'000, '\n'), 2000, 30,
         std::string(29, '\n') + note + "100,000 characters)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenText(c.text, c.max_chars, c.max_lines), c.shown) << c.text.substr(0, 20);

    // The limits by default: far beyond the published pools' texts.
    const std::string megabyte(1u << 20, 'q');
    // Uses the default limits, so kShownTextChars sets the cut.
    const std::string shown = ShortenText(megabyte);
    EXPECT_EQ(shown, std::string(kShownTextChars, 'q') + note + "1,048,576 characters)");
    // The same text gives the same result, so an answer still finds its choice.
    EXPECT_EQ(ShortenText(megabyte), shown);
}
