#pragma once

#include "PdfLayout.h"

#include <functional>
#include <string>

// Reads a PDF with poppler: the words of each page with their boxes and font
// sizes, as poppler's text layout arranges them in lines, and the pictures
// each page draws, decoded and made PNG files. This is the one place that
// uses poppler's own classes, whose interface changes from one version to
// the next (configure checks the version).
//
// A file may claim pictures of any size, so their sizes are checked before
// anything is decoded, against a budget for the whole file, and the reading
// as a whole has a time limit.
namespace PopplerReader {

// Throws std::runtime_error with a one-line message when the bytes are not a
// PDF that can be read, or ask for more than any pool publication needs.
// page_read is told each page as it is read, and the number of pages.
PdfLayout ReadLayout(const std::string& bytes,
                     const std::function<void(int page, int pages)>& page_read = nullptr);

} // namespace PopplerReader
