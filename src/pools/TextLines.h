#pragma once

#include <cstddef>
#include <string_view>

// The lines of a text file read whole, one after another, each without its
// line end (LF, or CR LF as Windows writes it); a last line without an LF
// counts too. The lines are views into the content, which must outlive them.
// One splitter for every text the program and the importer read line by
// line: catalogues and needs-work lists alike.
class TextLines {
public:
    explicit TextLines(std::string_view content) : content(content) {}

    // The next line into `line`; false once the content is used up.
    bool Next(std::string_view& line);

private:
    std::string_view content;
    std::size_t next = 0;
};
