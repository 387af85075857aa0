#include "utils.h"

#include "PoolFormat.h"

#include <wx/strconv.h>

#include <algorithm>

namespace {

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

} // namespace

wxString Str2WStr(const std::string& str) {
    std::wstring wide;
    wide.reserve(str.size());
    for (std::size_t i = 0; i < str.size();) {
        char32_t ch;
        const std::size_t len = PoolFormat::DecodeUtf8(str, i, ch);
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
        PoolFormat::AppendUtf8(narrow, cp);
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
        const std::size_t len = PoolFormat::DecodeUtf8(text, i, ch);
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
