// The paragraphs of a PDF rebuilt from word boxes written here, as a word
// processor prints them: 10-point type whose every character, the space
// included, is 6 points wide, lines every 12 points on a Letter page with
// one-inch margins (the text area from 72 to 540).

#include "PdfParagraphs.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const double kLeft = 72;
const double kPitch = 12;
const double kSize = 10;
const double kCharWidth = 6;

// A line of text from x on, its baseline at y, each word its own box.
PdfLayout::Line Printed(double y, const std::string& text, double x = kLeft, int block = 0) {
    PdfLayout::Line line;
    line.block = block;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) {
            PdfLayout::Word word;
            word.left = x + kCharWidth * static_cast<double>(start);
            word.right = x + kCharWidth * static_cast<double>(end);
            word.top = y - kSize;
            word.bottom = y + 2;
            word.base = y;
            word.size = kSize;
            word.text = text.substr(start, end - start);
            line.words.push_back(word);
        }
        start = end + 1;
    }
    return line;
}

// Lines one under the other, all of one block, from the top of the text area.
PdfLayout::Page PageOf(const std::vector<std::string>& lines, double first = 72) {
    PdfLayout::Page page;
    page.width = 612;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty())
            page.lines.push_back(Printed(first + kPitch * static_cast<double>(i), lines[i]));
    return page;
}

// A line that fills the text area (78 characters) up to its last word.
std::string Full(const std::string& last_word) {
    std::string line = "The";
    while (line.size() + 3 + 1 + last_word.size() <= 78)
        line += " xx";
    return line + std::string(78 - 1 - last_word.size() - line.size(), 'x') + " " + last_word;
}

} // namespace

// A line continues the paragraph before it only where that one reached the
// margin, it follows at the line pitch, and it starts nothing of its own.
TEST(PdfParagraphs, JoinsOnlyWrappedLines) {
    PdfLayout layout;
    layout.pages.push_back(PageOf({
        "T1A01 (C)",
        Full("the"),
        "question that goes on?",
        "A. " + Full("quarter-"),
        "wave antenna",
        "B. short",
        "ends early, so this is its own line",
        Full("of"),
        "C. starts a choice of its own",
        Full("end"),
        "",
        "after a gap of a line",
        "~~",
    }));
    EXPECT_EQ(PdfParagraphs::Build(layout).lines, (std::vector<std::string>{
                                                      "T1A01 (C)",
                                                      Full("the") + " question that goes on?",
                                                      "A. " + Full("quarter-") + "wave antenna",
                                                      "B. short",
                                                      "ends early, so this is its own line",
                                                      Full("of"),
                                                      "C. starts a choice of its own",
                                                      Full("end"),
                                                      "after a gap of a line",
                                                      "~~",
                                                  }));
}

// The gaps between words give the spaces; smaller digits set above or below
// the line are superscript and subscript digits.
TEST(PdfParagraphs, SpacesAndRaisedDigits) {
    PdfLayout layout;
    PdfLayout::Page page = PageOf({"frequency  is", "A. P = I", "B. R"});
    PdfLayout::Word squared{
        72 + 8 * kCharWidth, 0, 72 + 8 * kCharWidth + 3.6, 0, 72 + kPitch - 4, 6, "2"};
    page.lines[1].words.push_back(squared);
    PdfLayout::Word one{
        72 + 4 * kCharWidth, 0, 72 + 4 * kCharWidth + 3.6, 0, 72 + 2 * kPitch + 2, 6, "1"};
    page.lines[2].words.push_back(one);
    PdfLayout::Word big{
        72 + 6 * kCharWidth, 0, 72 + 7 * kCharWidth, 0, 72 + 2 * kPitch, kSize, "2"};
    page.lines[2].words.push_back(big);
    layout.pages.push_back(page);
    EXPECT_EQ(PdfParagraphs::Build(layout).lines,
              (std::vector<std::string>{"frequency  is", "A. P = I\u00B2", "B. R\u2081 2"}));
}

// Each picture stands after the lines above it, described by the caption
// printed nearest to it; one without a caption near it has none.
TEST(PdfParagraphs, PlacesPicturesWithTheirCaptions) {
    PdfLayout layout;
    layout.pages.push_back(PageOf({"T1A01 (A)", "See Figure T1."}));
    PdfLayout::Page figures = PageOf({"Figure T-1"}, 250);
    figures.pictures.push_back({72, 72, 300, 230, "png one"});
    figures.pictures.push_back({72, 400, 300, 500, "png two"});
    layout.pages.push_back(figures);
    const PoolDocument document = PdfParagraphs::Build(layout);
    EXPECT_EQ(document.lines,
              (std::vector<std::string>{"T1A01 (A)", "See Figure T1.", "Figure T-1"}));
    ASSERT_EQ(document.pictures.size(), 2u);
    EXPECT_EQ(document.pictures[0].line, 2u);
    EXPECT_EQ(document.pictures[0].description, "Figure T-1");
    EXPECT_EQ(document.pictures[0].data, "png one");
    EXPECT_EQ(document.pictures[0].name, "picture 1 on page 2");
    EXPECT_EQ(document.pictures[1].line, 3u);
    EXPECT_EQ(document.pictures[1].description, "");
}

TEST(PdfParagraphs, PagesWithoutTextAreRefused) {
    PdfLayout layout;
    layout.pages.resize(2);
    layout.pages[0].pictures.push_back({0, 0, 612, 792, "scan"});
    try {
        PdfParagraphs::Build(layout);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("only pictures of its pages"), std::string::npos);
    }
}
