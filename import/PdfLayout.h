#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A PDF as its pages print it, free of the library that read it: lines of
// placed words, and the pictures each page draws. Positions are in points
// from the page's top left corner.
struct PdfLayout {
    struct Word {
        double left = 0, top = 0, right = 0, bottom = 0;
        double base = 0; // the baseline
        double size = 0; // the font size
        std::string text;
    };

    // A line as the library's text layout found it; the lines of one block
    // (a column's paragraph) have the same block number, counted over the file.
    struct Line {
        int block = 0;
        std::vector<Word> words; // never empty
    };

    struct Picture {
        double left = 0, top = 0, right = 0, bottom = 0;
        std::string png;
    };

    struct Page {
        double width = 0;
        std::vector<Line> lines;
        std::vector<Picture> pictures; // in the order the page draws them
    };

    // How messages name a picture: "picture 2 on page 7".
    static std::string PictureName(int page, std::size_t index) {
        return "picture " + std::to_string(index) + " on page " + std::to_string(page);
    }

    std::vector<Page> pages; // page 1 first
};
