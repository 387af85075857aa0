/*
 * Line tests and UTF-8 helpers for the pool format. IsQuestionLine and IsEndOfQuestion classify
 * raw lines, and FigureReference pulls a figure name out of a question's text. The UTF-8 routines
 * validate, encode and count characters, and Shortened cuts a text to a character limit on
 * character boundaries.
 */
#include "PoolFormat.h"

namespace PoolFormat {

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool IsQuestionLine(const std::string& line) {
    return line.size() >= 5 && IsLetter(line[0]) && IsDigit(line[1]) && IsLetter(line[2]) &&
           IsDigit(line[3]) && IsDigit(line[4]);
}

bool IsEndOfQuestion(const std::string& line) {
    const std::size_t start = line.find_first_not_of(' ');
    // Leading spaces are skipped and only two characters are compared, so "  ~~" and "~~ text"
    // both end a question, while a lone "~" does not.
    return start != std::string::npos && line.compare(start, 2, kEndOfQuestion) == 0;
}

std::string FigureReference(const std::string& text, const std::string& letter) {
    const std::size_t at = text.find("Figure " + letter);
    if (at == std::string::npos)
        return std::string();
    // "Figure " is seven characters, so with a one-character letter the letter sits at at+7 and
    // the third character at at+9; only the first mention counts.
    const bool with_number = at + 9 < text.size() && text[at + 9] == '-';
    return text.substr(at + 7, with_number ? 4 : 2);
}

std::size_t DecodeUtf8(const std::string& text, std::size_t at, char32_t& code) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length;
    char32_t value;
    char32_t least;
    // text[at] must exist. Lead bytes 0x80 to 0xC1 (continuations, and leads of overlong two-byte
    // forms) and those above 0xF4 (beyond U+10FFFF) are refused at once.
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused.
    if (text.size() - at < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[at + k]);
        if ((byte & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte & 0x3F);
    }
    // Catches what the lead byte alone cannot rule out: E0 80 80 decodes to 0, below 0x800, and ED
    // A0 80 decodes to the surrogate 0xD800.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    code = value;
    return length;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsUtf8(const std::string& text, std::size_t from) {
    char32_t code;
    for (std::size_t at = from; at < text.size();) {
        const std::size_t length = DecodeUtf8(text, at, code);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::size_t Characters(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

std::string Shortened(const std::string& text, std::size_t most) {
    // A limit of 0 means no limit.
    if (most == 0 || Characters(text) <= most)
        return text;
    std::size_t end = 0;
    // Each pass steps over one lead byte and its continuation bytes. It keeps most − 1 characters
    // so that the ellipsis makes `most`: "abcdef" with 4 gives "abc" plus the ellipsis.
    for (std::size_t kept = 0; kept + 1 < most; ++kept)
        do
            ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
    return text.substr(0, end) + "\xE2\x80\xA6";
}

} // namespace PoolFormat
