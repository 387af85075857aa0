#include "utils.h"

#include <wx/strconv.h>

#include <algorithm>

namespace {

// Length of the UTF-8 sequence that starts at str[i] and the character it
// encodes, or 0 when the bytes there are not a valid sequence.
std::size_t DecodeUtf8(const std::string& str, std::size_t i, char32_t& ch) {
    const auto lead = static_cast<unsigned char>(str[i]);
    std::size_t len;
    char32_t cp;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (str.size() - i < len)
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto byte = static_cast<unsigned char>(str[i + k]);
        if ((byte & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    ch = cp;
    return len;
}

// Windows' wide characters are UTF-16: a character beyond the first 65536
// takes two of them, a surrogate pair.
void AppendWide(std::wstring& wide, char32_t cp) {
    if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
        cp -= 0x10000;
        wide += static_cast<wchar_t>(0xD800 + (cp >> 10));
        wide += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
        wide += static_cast<wchar_t>(cp);
    }
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

wxString Str2WStr(const std::string& str) {
    std::wstring wide;
    wide.reserve(str.size());
    for (std::size_t i = 0; i < str.size();) {
        char32_t ch;
        const std::size_t len = DecodeUtf8(str, i, ch);
        if (len == 0) {
            wide += static_cast<wchar_t>(static_cast<unsigned char>(str[i]));
            ++i;
        } else {
            AppendWide(wide, ch);
            i += len;
        }
    }
    return wxString(wide);
}

std::string WStr2Str(const wxString& str) {
    std::string narrow;
    narrow.reserve(str.length());
    for (wxString::const_iterator it = str.begin(); it != str.end(); ++it) {
        char32_t cp = static_cast<char32_t>((*it).GetValue());
        // A surrogate pair (UTF-16, on Windows) is one character.
        if (cp >= 0xD800 && cp <= 0xDBFF && it + 1 != str.end()) {
            const auto low = static_cast<char32_t>((*(it + 1)).GetValue());
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++it;
            }
        }
        AppendUtf8(narrow, cp);
    }
    return narrow;
}

std::string ShortenText(const std::string& text, std::size_t max_chars, std::size_t max_lines) {
    // Most texts are short: no character can then be over the limits.
    if (text.size() <= max_chars &&
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) < max_lines)
        return text;
    std::size_t chars = 0;
    std::size_t lines = 1;
    std::size_t cut = std::string::npos;
    for (std::size_t i = 0; i < text.size();) {
        if (cut == std::string::npos &&
            (chars == max_chars || (text[i] == '\n' && lines == max_lines)))
            cut = i;
        if (text[i] == '\n')
            ++lines;
        char32_t ch;
        const std::size_t len = DecodeUtf8(text, i, ch);
        i += len == 0 ? 1 : len;
        ++chars;
    }
    if (cut == std::string::npos)
        return text;
    // The count with a comma between each three digits, as people read it.
    std::string count = std::to_string(chars);
    for (std::size_t at = count.size(); at > 3; at -= 3)
        count.insert(at - 3, ",");
    return text.substr(0, cut) + "\xE2\x80\xA6 (shortened: the pool gives " + count +
           " characters)";
}

// Windows keeps file names in UTF-16 and its 8-bit code page cannot name
// every file: there, narrow names are UTF-8.
#ifdef _WIN32
wxString FileName2WStr(const std::string& filename) {
    return wxString::FromUTF8(filename.data(), filename.size());
}

std::string WStr2FileName(const wxString& filename) {
    const wxScopedCharBuffer buffer = filename.utf8_str();
    return std::string(buffer.data(), buffer.length());
}
#else
wxString FileName2WStr(const std::string& filename) {
    return wxString(filename.c_str(), *wxConvFileName, filename.size());
}

std::string WStr2FileName(const wxString& filename) {
    const wxCharBuffer buffer = filename.fn_str();
    if (!buffer.data())
        return std::string();
    return std::string(buffer.data(), buffer.length());
}
#endif
