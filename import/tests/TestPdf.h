#pragma once

#include <string>
#include <vector>

// Small PDF files made by the tests: US Letter pages with lines of text in
// Courier, whose every character is 0.6 of the font size wide, or in
// Helvetica, and images.
// Positions are in points from the top left corner of the page.
class TestPdf {
public:
    // Starts a new page; text and images go on the last page.
    TestPdf& Page();
    TestPdf& Text(double x, double y, double size, const std::string& text);
    // Text from now on is in Helvetica, whose space is 0.278 of the font size.
    TestPdf& Helvetica();
    // Lines of 10-point text from the top of the text area down, one every
    // 12 points, as a word processor sets a paragraph per line.
    TestPdf& Lines(const std::vector<std::string>& lines, double y = 72);
    // An image of width x height pixels drawn in the given box; data is the
    // stream as stored, filter its filter name (empty for none).
    TestPdf& Image(double x, double y, double box_width, double box_height, int width, int height,
                   const std::string& data, const std::string& filter = std::string(),
                   const std::string& colour_space = "DeviceGray");
    // Locks the file with a password that is not empty.
    TestPdf& Lock();

    std::string Bytes() const;

    static const double kLeft;       // left margin, 72 points
    static const double kLineLength; // characters of 10-point Courier a line takes
private:
    struct Picture {
        std::string dictionary;
        std::string data;
    };
    struct PageContent {
        std::string content;
        std::vector<Picture> pictures;
    };
    std::vector<PageContent> pages;
    bool locked = false;
    std::string font = "/F1";
};
