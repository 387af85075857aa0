#pragma once

#include <TextOutputDev.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Reads one page of a PDF: its text, as the library's text output arranges
// it in lines of placed words, and the pictures it draws, each decoded and
// made a PNG file. A file may claim pictures of any size, so their sizes are
// checked before anything is decoded, against a budget for the whole file.
class PdfPageReader : public TextOutputDev {
public:
    // What the reading of a file may still use, and the first thing that
    // went wrong with it.
    struct Budget {
        explicit Budget(std::chrono::steady_clock::duration time);
        // True once something went wrong or the time is up.
        bool Failed();

        std::chrono::steady_clock::time_point deadline;
        std::uint64_t pixels_left;
        std::size_t images = 0;
        std::string failure;
    };

    // One picture the page draws: where, in points from the top left corner,
    // and the PNG made of it.
    struct Picture {
        double left = 0, top = 0, right = 0, bottom = 0;
        std::string png;
        std::string caption; // the figure caption printed next to it, if any
    };

    PdfPageReader(Budget& budget, int page);

    // For the library's page display: stops it once the budget has failed.
    static bool AbortCheck(void* budget);
    // How messages name a picture.
    static std::string PictureName(int page, std::size_t index);

    bool needNonText() override { return true; }
    void drawImageMask(GfxState*, Object*, Stream*, int, int, bool, bool, bool) override {}
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                   GfxImageColorMap* colorMap, bool, const int*, bool inlineImg) override;
    void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                         GfxImageColorMap* colorMap, bool, Stream*, int, int, bool, bool) override;
    void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                             GfxImageColorMap* colorMap, bool, Stream* maskStr, int maskWidth,
                             int maskHeight, GfxImageColorMap* maskColorMap, bool) override;

    std::vector<Picture> pictures; // in the order the page draws them

private:
    void Take(GfxState* state, Object* ref, Stream* str, int width, int height,
              GfxImageColorMap* colorMap, Stream* maskStr, int maskWidth, int maskHeight,
              GfxImageColorMap* maskColorMap);
    void Fail(const std::string& why);

    Budget& budget;
    int page;
    std::set<std::pair<int, int>> seen; // pictures drawn before, by object
};
