/*
 * Next returns the text up to the next LF, without a trailing CR, and steps past the LF, so a
 * final LF adds no empty line.
 */
#include "TextLines.h"

bool TextLines::Next(std::string_view& line) {
    if (next >= content.size())
        return false;
    std::size_t end = content.find('\n', next);
    if (end == std::string_view::npos)
        end = content.size();
    line = content.substr(next, end - next);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    next = end + 1;
    return true;
}
