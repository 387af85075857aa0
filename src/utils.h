#pragma once

#include "FileNames.h" // file names cross by the platform's own conversion

#include <wx/string.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// Pool text is narrow UTF-8, as the published pools are; a byte that is not
// part of a valid UTF-8 sequence is taken as the Latin-1 character of the same
// value, so older Latin-1 pools still read.
wxString Str2WStr(const std::string& str);
// Toolkit text as UTF-8: what Str2WStr made of valid UTF-8 comes back byte for byte.
std::string WStr2Str(const wxString& str);

// A pool's texts as they are shown: one longer than any real question (the
// published pools have a few hundred characters) is cut after max_chars
// characters or max_lines lines and ends in a note with its full length, as
// "… (shortened: the pool gives 1,048,576 characters)". Laying out megabytes
// of text would freeze the window. Characters count as Str2WStr shows them.
// The same text always gives the same result, so a shortened answer still
// equals its shortened choice.
constexpr std::size_t kShownTextChars = 2000;
constexpr std::size_t kShownTextLines = 30;
std::string ShortenText(const std::string& text, std::size_t max_chars = kShownTextChars,
                        std::size_t max_lines = kShownTextLines);

// The one shuffle of the program: for i = 1 to n-1, exchange elements i and
// rand() % (i + 1). Exactly n-1 numbers are drawn, so a seeded run repeats.
template <typename T> void ShuffleFirst(std::vector<T>& items, std::size_t n) {
    for (std::size_t i = 1; i < n; ++i) {
        const std::size_t j = static_cast<std::size_t>(std::rand()) % (i + 1);
        if (j != i)
            std::swap(items[i], items[j]);
    }
}
