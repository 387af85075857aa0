#include "PdfParagraphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

namespace {

// The thresholds below are fractions of the font size where they concern
// text, so that they hold for any size of type; distances are in points.

// A digit set this much smaller than its line is a raised or lowered one:
// Word sets superscripts at about two thirds of the size.
const double kSmallerDigit = 0.85;
// A small digit whose baseline stands this far above the line's is raised
// (Word raises a superscript by about a third of the size), this far below
// it lowered (a subscript, by about a seventh).
const double kRaised = 0.15;
const double kLowered = 0.08;
// A gap between words half as wide again as the usual space is two spaces,
// as where Word has two; one narrower than this part of it is none, as
// between a letter and a raised digit.
const double kDoubleSpace = 1.5;
const double kNoSpace = 0.4;
// Steps between the lines of a block outside these bounds are no line
// pitch: lines printed over each other, or a paragraph's gap.
const double kShortestStep = 0.5;
const double kLongestStep = 2.5;
// Lines begin this close to the margin, and follow at the line pitch within
// this part of it, where Word wrapped a paragraph; rounding in the PDF
// moves them by a fraction of a point.
const double kMarginTolerance = 1.0;
const double kPitchTolerance = 0.05;
// A line reaches the right margin when the next word would have passed it
// by more than this: the margin is known only to rounding.
const double kRightMarginTolerance = 0.5;
// Where the lines start and how they space their words are the values most
// lines share, each rounded to a step finer than any difference that matters.
const double kLeftEdgeStep = 0.5;
const double kPitchStep = 0.1;
const double kSpaceStep = 0.01;
// Without lines to measure: a one-inch margin, and a space a quarter of the
// size, as in the usual fonts; no space is taken as narrower than a tenth.
const double kUsualLeftEdge = 72;
const double kUsualSpace = 0.25;
const double kNarrowestSpace = 0.1;
// Text of no size still measures against something.
const double kLeastSize = 0.01;
// A caption stands this close to its picture, above or below it.
const double kCaptionDistance = 36;
// A caption ("Figure T-1", "Fig. E5-1") is short: a few words alone on a line.
const std::size_t kMostCaptionSpaces = 3;
const std::size_t kLongestCaption = 24;

const char* const kSuperscript[] = {"\u2070", "\u00B9", "\u00B2", "\u00B3", "\u2074",
                                    "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
const char* const kSubscript[] = {"\u2080", "\u2081", "\u2082", "\u2083", "\u2084",
                                  "\u2085", "\u2086", "\u2087", "\u2088", "\u2089"};

// A line with what the paragraphs need of it.
struct Line {
    int page = 0;
    int block = 0;
    double left = 0, right = 0, top = 0, bottom = 0, base = 0;
    double size = 0; // the font size of its main text
    std::vector<PdfLayout::Word> words;
    std::string text; // the words with their spaces
};

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The line's box and main size. Digits set smaller above or below the line
// become superscript or subscript digits, as the .docx reading gives them.
Line MakeLine(PdfLayout::Line&& printed, int page) {
    Line line;
    line.page = page;
    line.block = printed.block;
    line.words = std::move(printed.words);
    line.size = kLeastSize;
    for (const PdfLayout::Word& word : line.words)
        if (word.size > line.size) {
            line.size = word.size;
            line.base = word.base;
        }
    line.left = line.words.front().left;
    line.right = line.words.back().right;
    line.top = line.words.front().top;
    line.bottom = line.words.front().bottom;
    for (PdfLayout::Word& word : line.words) {
        line.top = std::min(line.top, word.top);
        line.bottom = std::max(line.bottom, word.bottom);
        if (word.size >= kSmallerDigit * line.size || !AllDigits(word.text))
            continue;
        const double shift = line.base - word.base;
        const char* const* digits = shift > kRaised * line.size     ? kSuperscript
                                    : shift < -kLowered * line.size ? kSubscript
                                                                    : nullptr;
        if (!digits)
            continue;
        std::string shifted;
        for (char c : word.text)
            shifted += digits[c - '0'];
        word.text = shifted;
    }
    return line;
}

// The gaps between words give the spaces. space is the usual space as a
// fraction of the font size.
std::string LineText(const Line& line, double space) {
    std::string text;
    for (std::size_t i = 0; i < line.words.size(); ++i) {
        if (i > 0) {
            const double gap = (line.words[i].left - line.words[i - 1].right) / line.size;
            if (gap > kDoubleSpace * space)
                text += "  ";
            else if (gap >= kNoSpace * space)
                text += ' ';
        }
        text += line.words[i].text;
    }
    return text;
}

// The line begins something of its own in a pool: a question, a choice, the
// end of a question, a subelement or a group.
bool StartsParagraph(const std::string& text) {
    auto upper = [&](std::size_t i) { return i < text.size() && text[i] >= 'A' && text[i] <= 'Z'; };
    auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    auto word_end = [&](std::size_t i) {
        return i >= text.size() || !(upper(i) || digit(i) || (text[i] >= 'a' && text[i] <= 'z'));
    };
    if (text.compare(0, 2, "~~") == 0)
        return true;
    if (text.compare(0, 10, "SUBELEMENT") == 0 && word_end(10))
        return true;
    if (text.size() >= 3 && text[0] >= 'A' && text[0] <= 'D' && text[1] == '.' &&
        (text[2] == ' ' || text[2] == '\t'))
        return true;
    if (upper(0) && digit(1) && upper(2)) {
        if (digit(3) && digit(4) && word_end(5))
            return true;
        if (text.size() == 3 || text[3] == ' ')
            return true;
    }
    return false;
}

bool EndsInHyphen(const std::string& text) {
    auto ends = [&](const char* end) {
        const std::size_t n = std::strlen(end);
        return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
    };
    return (ends("-") || ends("\u2013") || ends("/")) && !ends(" -") && !ends(" \u2013");
}

// The most frequent of the values, each rounded to step.
double MostFrequent(const std::vector<double>& values, double step, double otherwise) {
    std::map<long, int> count;
    for (double value : values)
        ++count[std::lround(value / step)];
    long best = 0;
    int best_count = 0;
    for (const auto& entry : count)
        if (entry.second > best_count)
            best = entry.first, best_count = entry.second;
    return best_count ? best * step : otherwise;
}

bool IsCaption(const std::string& text) {
    if (text.compare(0, 6, "Figure") != 0 && text.compare(0, 4, "Fig.") != 0)
        return false;
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ')) <=
               kMostCaptionSpaces &&
           text.size() <= kLongestCaption;
}

// Each caption belongs to the picture nearest to it, above or below; a
// picture takes the nearest of its captions.
void FindCaptions(const std::vector<Line>& lines, PdfLayout& layout,
                  std::vector<std::vector<std::string>>& captions) {
    std::vector<std::vector<double>> distance(layout.pages.size());
    captions.resize(layout.pages.size());
    for (std::size_t page = 0; page < layout.pages.size(); ++page) {
        distance[page].assign(layout.pages[page].pictures.size(), kCaptionDistance);
        captions[page].resize(layout.pages[page].pictures.size());
    }
    for (const Line& line : lines) {
        if (!IsCaption(line.text))
            continue;
        const std::size_t page = static_cast<std::size_t>(line.page - 1);
        const std::vector<PdfLayout::Picture>& on_page = layout.pages[page].pictures;
        std::size_t nearest = on_page.size();
        double nearest_distance = kCaptionDistance;
        for (std::size_t i = 0; i < on_page.size(); ++i) {
            const double away =
                std::max(line.top - on_page[i].bottom, on_page[i].top - line.bottom);
            if (away < nearest_distance)
                nearest = i, nearest_distance = away;
        }
        if (nearest < on_page.size() && nearest_distance < distance[page][nearest]) {
            distance[page][nearest] = nearest_distance;
            captions[page][nearest] = line.text;
        }
    }
}

} // namespace

namespace PdfParagraphs {

PoolDocument Build(PdfLayout layout) {
    std::vector<Line> lines;
    for (std::size_t page = 0; page < layout.pages.size(); ++page)
        for (PdfLayout::Line& line : layout.pages[page].lines)
            lines.push_back(MakeLine(std::move(line), static_cast<int>(page + 1)));
    if (lines.empty())
        throw std::runtime_error("the PDF holds no text, only pictures of its pages (a scan?); "
                                 "import the .docx publication instead");

    // The text area: its left edge is where most lines begin, its right edge
    // as far from the page's right edge; the line pitch is the most frequent
    // step from one line of a block to the next.
    std::vector<double> lefts, steps, gaps;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lefts.push_back(lines[i].left);
        for (std::size_t k = 1; k < lines[i].words.size(); ++k)
            gaps.push_back((lines[i].words[k].left - lines[i].words[k - 1].right) / lines[i].size);
        if (i == 0 || lines[i].block != lines[i - 1].block)
            continue;
        const double step = lines[i].base - lines[i - 1].base;
        if (step > kShortestStep * lines[i].size && step < kLongestStep * lines[i].size)
            steps.push_back(step);
    }
    const double left_edge = MostFrequent(lefts, kLeftEdgeStep, kUsualLeftEdge);
    const double pitch = MostFrequent(steps, kPitchStep, 0);
    const double space = std::max(MostFrequent(gaps, kSpaceStep, kUsualSpace), kNarrowestSpace);
    for (Line& line : lines)
        line.text = LineText(line, space);

    std::vector<std::vector<std::string>> captions;
    FindCaptions(lines, layout, captions);

    PoolDocument document;
    // Places the pictures of the page whose tops stand above below.
    auto add_pictures = [&](int page, double below) {
        const std::size_t index = static_cast<std::size_t>(page - 1);
        std::vector<PdfLayout::Picture>& pictures = layout.pages[index].pictures;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            if (pictures[i].png.empty() || pictures[i].top >= below)
                continue;
            PoolDocument::Picture entry;
            entry.line = document.lines.size();
            entry.name = PdfLayout::PictureName(page, document.pictures.size() + 1);
            entry.description = captions[index][i];
            entry.data = std::move(pictures[i].png);
            document.pictures.push_back(std::move(entry));
        }
    };
    std::size_t next_line = 0;
    const Line* previous = nullptr;
    for (int page = 1; page <= static_cast<int>(layout.pages.size()); ++page) {
        const double right_edge =
            layout.pages[static_cast<std::size_t>(page - 1)].width - left_edge;
        for (; next_line < lines.size() && lines[next_line].page == page; ++next_line) {
            const Line& line = lines[next_line];
            add_pictures(page, line.top);
            // Word wrapped the line before this one when this line's first
            // word would not have fitted after it.
            bool wrapped = false;
            if (previous && !document.lines.empty()) {
                const std::string& before = document.lines.back();
                const bool hyphen = EndsInHyphen(before);
                const double needed = previous->right + (hyphen ? 0 : space * previous->size) +
                                      (line.words[0].right - line.words[0].left);
                const bool next_step = previous->page != page ||
                                       (pitch > 0 && std::fabs(line.base - previous->base - pitch) <
                                                         kPitchTolerance * pitch);
                wrapped = needed > right_edge - kRightMarginTolerance &&
                          std::fabs(line.left - left_edge) < kMarginTolerance && next_step &&
                          !StartsParagraph(line.text);
                if (wrapped)
                    document.lines.back() += (hyphen ? "" : " ") + line.text;
            }
            if (!wrapped)
                document.lines.push_back(line.text);
            previous = &line;
        }
        add_pictures(page, HUGE_VAL);
    }
    return document;
}

} // namespace PdfParagraphs
