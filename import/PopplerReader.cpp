#include "PopplerReader.h"

#include <Error.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Stream.h>
#include <TextOutputDev.h>
#include <goo/GooString.h>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Far beyond any pool publication (the largest has 121 pages), and small
// enough that a file claiming more cannot make the reading run long.
const int kMostPages = 2000;
const std::chrono::seconds kLongestReading(50);

// Far beyond the figures of any pool publication (a few megapixels in all),
// and small enough that a file claiming more cannot fill the memory.
const std::uint64_t kMostImagePixels = 16000000;
const std::uint64_t kMostTotalPixels = 24000000;
const std::uint64_t kMostImageBytes = 64u << 20; // decoded samples of one image
const std::size_t kMostImages = 200;
// Pictures drawn smaller than this, in points, are rules and ornaments.
const double kSmallestPicture = 18;

// The width and height a JPEG file gives in its frame header, found before
// the library decodes it: a few bytes can claim a picture of gigabytes.
bool JpegSize(Stream* jpeg, int& width, int& height) {
    if (!jpeg)
        return false;
    jpeg->reset();
    int c = jpeg->getChar();
    if (c != 0xFF || jpeg->getChar() != 0xD8)
        return false;
    for (int segments = 0; segments < 1000; ++segments) {
        do
            c = jpeg->getChar();
        while (c != EOF && c != 0xFF);
        while (c == 0xFF)
            c = jpeg->getChar();
        if (c == EOF || c == 0xD9 || c == 0xDA)
            return false;
        if (c == 0x01 || (c >= 0xD0 && c <= 0xD7))
            continue; // markers without a length
        const int length = (jpeg->getChar() << 8) | jpeg->getChar();
        if (length < 2)
            return false;
        const bool frame = c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC;
        if (frame) {
            jpeg->getChar(); // precision
            height = (jpeg->getChar() << 8) | jpeg->getChar();
            width = (jpeg->getChar() << 8) | jpeg->getChar();
            return height > 0 && width > 0;
        }
        for (int i = 2; i < length; ++i)
            if (jpeg->getChar() == EOF)
                return false;
    }
    return false;
}

// Whether each JPEG among the filters of an image stream has the size the
// image claims, which was checked before.
bool JpegFits(Stream* str, int width, int height) {
    for (int depth = 0; str && depth < 16; ++depth, str = str->getNextStream()) {
        int jpeg_width = 0, jpeg_height = 0;
        if (str->getKind() == strDCT && (!JpegSize(str->getNextStream(), jpeg_width, jpeg_height) ||
                                         jpeg_width != width || jpeg_height != height))
            return false;
    }
    return true;
}

// The decoded samples of an image, every row complete, or an empty string.
std::string ReadSamples(Stream* str, int width, int height, int components, int bits) {
    const std::uint64_t row = (static_cast<std::uint64_t>(width) * components * bits + 7) / 8;
    const std::uint64_t size = row * static_cast<std::uint64_t>(height);
    if (size == 0 || size > kMostImageBytes)
        return std::string();
    str->reset();
    std::string samples(size, '\0');
    std::uint64_t got = 0;
    while (got < size) {
        const int chunk = static_cast<int>(std::min<std::uint64_t>(size - got, 1 << 20));
        const int read =
            str->doGetChars(chunk, reinterpret_cast<unsigned char*>(&samples[0]) + got);
        if (read <= 0)
            break;
        got += static_cast<std::uint64_t>(read);
    }
    str->close();
    return got == size ? samples : std::string();
}

void Quiet(ErrorCategory, Goffset, const char*) {}

void SetUpPoppler() {
    static bool done = false;
    if (done)
        return;
    // Damaged files make the library complain on standard error; the reader
    // reports in one line instead.
    setErrorCallback(Quiet);
    if (!globalParams)
        globalParams = std::make_unique<GlobalParams>();
    globalParams->setTextEncoding("UTF-8");
    done = true;
}

// What the reading of a file may still use, and the first thing that went
// wrong with it.
struct Budget {
    explicit Budget(std::chrono::steady_clock::duration time);
    // True once something went wrong or the time is up.
    bool Failed();

    std::chrono::steady_clock::time_point deadline;
    std::uint64_t pixels_left;
    std::size_t images = 0;
    std::string failure;
};

// For the library's page display: stops it once the budget has failed.
bool AbortCheck(void* budget) {
    return static_cast<Budget*>(budget)->Failed();
}

// Reads one page: its text, as the library's text output arranges it in
// lines of placed words, and the pictures it draws, each decoded and made a
// PNG file.
class PageReader : public TextOutputDev {
public:
    PageReader(Budget& budget, int page);

    bool needNonText() override { return true; }
    void drawImageMask(GfxState*, Object*, Stream*, int, int, bool, bool, bool) override {}
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                   GfxImageColorMap* colorMap, bool, const int*, bool inlineImg) override;
    void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                         GfxImageColorMap* colorMap, bool, Stream*, int, int, bool, bool) override;
    void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                             GfxImageColorMap* colorMap, bool, Stream* maskStr, int maskWidth,
                             int maskHeight, GfxImageColorMap* maskColorMap, bool) override;

    std::vector<PdfLayout::Picture> pictures; // in the order the page draws them

private:
    void Take(GfxState* state, Object* ref, Stream* str, int width, int height,
              GfxImageColorMap* colorMap, Stream* maskStr, int maskWidth, int maskHeight,
              GfxImageColorMap* maskColorMap);
    void Fail(const std::string& why);

    Budget& budget;
    int page;
    std::set<std::pair<int, int>> seen; // pictures drawn before, by object
};

Budget::Budget(std::chrono::steady_clock::duration time)
    : deadline(std::chrono::steady_clock::now() + time), pixels_left(kMostTotalPixels) {}

bool Budget::Failed() {
    if (failure.empty() && std::chrono::steady_clock::now() > deadline)
        failure = "reading it takes too long; it is not a question pool publication";
    return !failure.empty();
}

PageReader::PageReader(Budget& budget, int page)
    : TextOutputDev(nullptr, nullptr, false, 0, false), budget(budget), page(page) {}

// Pictures inside the text (inline images) are never figures; the library
// skips their data itself.
void PageReader::drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                           GfxImageColorMap* colorMap, bool, const int*, bool inlineImg) {
    if (!inlineImg)
        Take(state, ref, str, width, height, colorMap, nullptr, 0, 0, nullptr);
}

void PageReader::drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                 GfxImageColorMap* colorMap, bool, Stream*, int, int, bool, bool) {
    Take(state, ref, str, width, height, colorMap, nullptr, 0, 0, nullptr);
}

void PageReader::drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width,
                                     int height, GfxImageColorMap* colorMap, bool, Stream* maskStr,
                                     int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap,
                                     bool) {
    Take(state, ref, str, width, height, colorMap, maskStr, maskWidth, maskHeight, maskColorMap);
}

void PageReader::Fail(const std::string& why) {
    if (budget.failure.empty())
        budget.failure = PdfLayout::PictureName(page, pictures.size() + 1) + " " + why;
}

void PageReader::Take(GfxState* state, Object* ref, Stream* str, int width, int height,
                      GfxImageColorMap* colorMap, Stream* maskStr, int maskWidth, int maskHeight,
                      GfxImageColorMap* maskColorMap) {
    if (budget.Failed() || !colorMap || !colorMap->isOk())
        return;
    // A logo repeated on every page is one picture.
    if (ref && ref->isRef() && !seen.insert({ref->getRef().num, ref->getRef().gen}).second)
        return;

    PdfLayout::Picture picture;
    const double* m = state->getCTM();
    const double xs[] = {m[4], m[0] + m[4], m[2] + m[4], m[0] + m[2] + m[4]};
    const double ys[] = {m[5], m[1] + m[5], m[3] + m[5], m[1] + m[3] + m[5]};
    picture.left = *std::min_element(xs, xs + 4);
    picture.right = *std::max_element(xs, xs + 4);
    picture.top = *std::min_element(ys, ys + 4);
    picture.bottom = *std::max_element(ys, ys + 4);
    if (picture.right - picture.left < kSmallestPicture ||
        picture.bottom - picture.top < kSmallestPicture)
        return;

    if (++budget.images > kMostImages) {
        Fail("is one too many: no question pool has more than " + std::to_string(kMostImages));
        return;
    }
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    if (width <= 0 || height <= 0 || pixels > kMostImagePixels || pixels > budget.pixels_left) {
        Fail("has " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels, too large for a figure");
        return;
    }
    budget.pixels_left -= pixels;
    if (!JpegFits(str, width, height) || (maskStr && !JpegFits(maskStr, maskWidth, maskHeight))) {
        Fail("is a damaged JPEG image");
        return;
    }

    const int components = colorMap->getNumPixelComps();
    const int bits = colorMap->getBits();
    std::string samples = ReadSamples(str, width, height, components, bits);
    if (samples.empty()) {
        Fail("is damaged: its data ends early");
        return;
    }
    wxImage image(width, height, false);
    {
        MemStream memory(&samples[0], 0, static_cast<Goffset>(samples.size()), Object(objNull));
        ImageStream rows(&memory, width, components, bits);
        rows.reset();
        unsigned char* rgb = image.GetData();
        for (int y = 0; y < height; ++y) {
            unsigned char* line = rows.getLine();
            if (!line)
                break;
            colorMap->getRGBLine(line, rgb + static_cast<std::size_t>(y) * width * 3, width);
        }
        rows.close();
    }
    samples = std::string();

    // A soft mask of the same size is the picture's transparency; Word adds
    // an opaque one to many pictures, which is left out.
    if (maskStr && maskColorMap && maskColorMap->isOk() && maskWidth == width &&
        maskHeight == height && maskColorMap->getNumPixelComps() == 1) {
        const std::string mask_samples =
            ReadSamples(maskStr, width, height, 1, maskColorMap->getBits());
        if (!mask_samples.empty()) {
            std::vector<unsigned char> alpha(static_cast<std::size_t>(width) * height);
            MemStream memory(const_cast<char*>(mask_samples.data()), 0,
                             static_cast<Goffset>(mask_samples.size()), Object(objNull));
            ImageStream rows(&memory, width, 1, maskColorMap->getBits());
            rows.reset();
            for (int y = 0; y < height; ++y)
                if (unsigned char* line = rows.getLine())
                    maskColorMap->getGrayLine(line, &alpha[static_cast<std::size_t>(y) * width],
                                              width);
            rows.close();
            if (std::any_of(alpha.begin(), alpha.end(), [](unsigned char a) { return a != 255; })) {
                image.SetAlpha();
                std::copy(alpha.begin(), alpha.end(), image.GetAlpha());
            }
        }
    }

    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, wxBITMAP_TYPE_PNG)) {
        Fail("cannot be converted to PNG");
        return;
    }
    picture.png.resize(out.GetSize());
    out.CopyTo(&picture.png[0], picture.png.size());
    pictures.push_back(std::move(picture));
}

std::string Utf8(const GooString* text) {
    return text ? std::string(text->c_str(), text->getLength()) : std::string();
}

// The words of a line, placed.
PdfLayout::Line ReadLine(const TextLine* text_line, int block) {
    PdfLayout::Line line;
    line.block = block;
    for (const TextWord* word = text_line->getWords(); word; word = word->getNext()) {
        PdfLayout::Word placed;
        word->getBBox(&placed.left, &placed.top, &placed.right, &placed.bottom);
        placed.base = word->getBaseline();
        placed.size = word->getFontSize();
        const std::unique_ptr<GooString> text(word->getText());
        placed.text = Utf8(text.get());
        line.words.push_back(std::move(placed));
    }
    return line;
}

const char* const kBrokenIndex = "damaged PDF: its index of objects is broken; download it again";

} // namespace

namespace PopplerReader {

PdfLayout ReadLayout(const std::string& bytes,
                     const std::function<void(int page, int pages)>& page_read) {
    SetUpPoppler();
    wxLogNull quiet;
    if (bytes.compare(0, 5, "%PDF-") != 0)
        throw std::runtime_error("not a PDF file");
    // The end of the file says where its index is; a file cut short lacks it,
    // and what the library would rebuild of it is only a part of the pool.
    const std::size_t tail = bytes.size() > 2048 ? bytes.size() - 2048 : 0;
    if (bytes.find("%%EOF", tail) == std::string::npos)
        throw std::runtime_error("damaged PDF: the file is cut short; download it again");

    bool rebuilt = false;
    // The library only reads the bytes it is given.
    auto* stream = new MemStream(const_cast<char*>(bytes.data()), 0,
                                 static_cast<Goffset>(bytes.size()), Object(objNull));
    PDFDoc doc(stream, std::nullopt, std::nullopt, nullptr, [&rebuilt] { rebuilt = true; });
    if (rebuilt)
        throw std::runtime_error(kBrokenIndex);
    if (!doc.isOk()) {
        if (doc.getErrorCode() == errEncrypted)
            throw std::runtime_error("the PDF is locked with a password; import the .docx "
                                     "publication or a PDF without a password");
        throw std::runtime_error("damaged PDF: it cannot be read");
    }
    const int pages = doc.getNumPages();
    if (pages <= 0)
        throw std::runtime_error("damaged PDF: it has no pages");
    if (pages > kMostPages)
        throw std::runtime_error("the PDF has " + std::to_string(pages) +
                                 " pages, more than any question pool");

    Budget budget(kLongestReading);
    PdfLayout layout;
    int block = 0;
    for (int page = 1; page <= pages; ++page) {
        PageReader reader(budget, page);
        doc.displayPage(&reader, page, 72, 72, 0, true, false, false, AbortCheck, &budget);
        if (budget.Failed())
            throw std::runtime_error(budget.failure);
        if (rebuilt)
            throw std::runtime_error(kBrokenIndex);
        PdfLayout::Page read;
        read.width = doc.getPageCropWidth(page);
        TextPage* text = reader.takeText();
        for (const TextFlow* flow = text->getFlows(); flow; flow = flow->getNext())
            for (const TextBlock* blk = flow->getBlocks(); blk; blk = blk->getNext(), ++block)
                for (const TextLine* line = blk->getLines(); line; line = line->getNext())
                    if (line->getWords())
                        read.lines.push_back(ReadLine(line, block));
        text->decRefCnt();
        read.pictures = std::move(reader.pictures);
        layout.pages.push_back(std::move(read));
        if (page_read)
            page_read(page, pages);
    }
    return layout;
}

} // namespace PopplerReader
