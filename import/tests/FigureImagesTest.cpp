#include "FigureImages.h"
#include "DataFolders.h"
#include "PictureHeader.h"
#include "TestDocx.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Pictures are converted by the zorvane-import built beside the tests.
std::string Importer() {
    return DataFolders::Importer(DataFolders::ExecutableDir());
}

// A pool whose questions refer to these figures; its body starts at line 10.
PublishedPool PoolWithFigures(const std::vector<std::string>& figures) {
    PublishedPool pool;
    pool.letter = 'K';
    pool.body_line = 10;
    pool.subelement.emplace_back();
    pool.subelement[0].group.emplace_back();
    for (const std::string& figure : figures) {
        PublishedPool::Question question;
        question.figure = figure;
        pool.subelement[0].group[0].question.push_back(question);
    }
    return pool;
}

PoolDocument::Picture Picture(std::size_t line, const std::string& description, int width) {
    return {line, description, "image" + std::to_string(width),
            TestDocx::Image("png", width, 1, 0)};
}

} // namespace

// Pictures named by their alternative text go to their figure; the others
// follow in figure order, whatever order the questions first cite them in.
TEST(FigureImages, NamedFirstThenInFigureOrder) {
    const PublishedPool pool = PoolWithFigures({"K2", "K1-2", "K1"});
    PoolDocument document;
    document.pictures = {Picture(2, "", 1), // front matter, not a figure
                         Picture(20, "", 2), Picture(21, "Figure K-2", 3), Picture(22, "", 4)};
    const FigureImages figures(document, pool, Importer());
    EXPECT_EQ(figures.Png("K1"), TestDocx::Image("png", 2, 1, 0));
    EXPECT_EQ(figures.Png("K1-2"), TestDocx::Image("png", 4, 1, 0));
    EXPECT_EQ(figures.Png("K2"), TestDocx::Image("png", 3, 1, 0));
    EXPECT_TRUE(figures.Problems().empty());
}

TEST(FigureImages, UnmatchedPicturesAreReported) {
    PoolDocument document;
    document.pictures = {Picture(20, "", 1), Picture(21, "", 2), Picture(22, "", 3)};
    const FigureImages too_many(document, PoolWithFigures({"K1", "K2"}), Importer());
    EXPECT_FALSE(too_many.Has("K1"));
    EXPECT_EQ(too_many.Problems().size(), 1u);

    document.pictures = {{20, "K1", "image1.emf", "not a picture format the toolkit reads"}};
    const FigureImages unreadable(document, PoolWithFigures({"K1"}), Importer());
    EXPECT_FALSE(unreadable.Has("K1"));
    ASSERT_EQ(unreadable.Problems().size(), 1u);
    EXPECT_NE(unreadable.Problems()[0].find("image1.emf"), std::string::npos);

    // A few bytes that declare a picture of gigabytes are refused before decoding.
    std::string png = TestDocx::Image("png", 2, 2, 0);
    png.replace(16, 8, std::string("\0\0\xEA\x60\0\0\xEA\x60", 8)); // 60000 by 60000
    std::string jpeg = TestDocx::Image("jpeg", 2, 2, 0);
    const std::size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    jpeg.replace(frame + 5, 4, "\xEA\x60\xEA\x60");
    for (const std::string& huge : {png, jpeg}) {
        document.pictures = {{20, "K1", "image1", huge}};
        const FigureImages too_large(document, PoolWithFigures({"K1"}), Importer());
        EXPECT_FALSE(too_large.Has("K1"));
        ASSERT_EQ(too_large.Problems().size(), 1u);
        EXPECT_EQ(too_large.Problems()[0],
                  "figure K1: the picture image1 is too large (60000 by 60000 pixels)");
    }
}

// Pictures that would take a decoder gigabytes or minutes are refused before
// any decoding, each with its reason; so is what goes beyond what the
// figures of a pool may have in all.
TEST(FigureImages, PicturesAreCheckedBeforeDecoding) {
    // A screen of 4 by 4 pixels with a frame of 6000 by 6000.
    std::string large_frame = TestDocx::AnimatedGif(6000, 6000, 1);
    large_frame.replace(6, 4, std::string("\x04\0\x04\0", 4));
    const struct {
        const char* what;
        std::string bytes;
        std::string problem;
    } cases[] = {
        {"a GIF frame larger than its screen", large_frame,
         "has a frame too large for a figure (6000 by 6000 pixels)"},
        {"a JPEG of many scans", TestDocx::ProgressiveJpeg(64, 64, 101),
         "has 101 scans, more than the 100 a figure may have"},
        {"a GIF screen of gigapixels", TestDocx::AnimatedGif(60000, 60000, 0),
         "is too large (60000 by 60000 pixels)"},
    };
    for (const auto& c : cases) {
        PoolDocument document;
        document.pictures = {{20, "K1", "image1", c.bytes}};
        const FigureImages figures(document, PoolWithFigures({"K1"}), Importer());
        EXPECT_FALSE(figures.Has("K1")) << c.what;
        EXPECT_EQ(figures.Problems(),
                  std::vector<std::string>{"figure K1: the picture image1 " + c.problem})
            << c.what;
    }

    // Three pictures of 20 million pixels: the third is more than a pool's figures have.
    const std::string header_only = TestDocx::AnimatedGif(5000, 4000, 0);
    PoolDocument document;
    document.pictures = {{20, "K1", "image1", header_only},
                         {21, "K2", "image2", header_only},
                         {22, "K3", "image3", header_only}};
    const FigureImages figures(document, PoolWithFigures({"K1", "K2", "K3"}), Importer());
    ASSERT_EQ(figures.Problems().size(), 3u);
    EXPECT_EQ(figures.Problems()[0], "figure K3: the picture image3 is left out: the figures of a "
                                     "pool have no more than 50 million pixels in all");
    EXPECT_EQ(figures.Problems()[1], "figure K1: the picture image1 is in a format that cannot be "
                                     "read");
}

// An animated GIF is its first frame: only that one is decoded. A progressive
// JPEG of a few scans is a figure like any other.
TEST(FigureImages, AnimatedAndProgressivePictures) {
    const std::string gif = TestDocx::AnimatedGif(300, 200, 60);
    const auto frames = [](const std::string& bytes) {
        wxMemoryInputStream in(bytes.data(), bytes.size());
        return wxImage::GetImageCount(in, wxBITMAP_TYPE_GIF);
    };
    EXPECT_EQ(frames(gif), 60);
    EXPECT_EQ(frames(PictureHeader::FirstFrame(gif)), 1);

    PoolDocument document;
    document.pictures = {{20, "K1", "image1.gif", gif},
                         {21, "K2", "image2.jpeg", TestDocx::ProgressiveJpeg(64, 48, 100)}};
    const FigureImages figures(document, PoolWithFigures({"K1", "K2"}), Importer());
    EXPECT_TRUE(figures.Problems().empty()) << figures.Problems()[0];
    for (const auto& [figure, size] :
         {std::make_pair("K1", wxSize(300, 200)), std::make_pair("K2", wxSize(64, 48))}) {
        wxMemoryInputStream in(figures.Png(figure).data(), figures.Png(figure).size());
        const wxImage image(in, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(image.IsOk()) << figure;
        EXPECT_EQ(image.GetSize(), size) << figure;
    }
}

#ifndef _WIN32
// Converting that ends without an answer, as when the converting process
// breaks its limits, is one line naming the picture.
TEST(FigureImages, AConversionThatBreaksItsLimitsIsOneLine) {
    PoolDocument document;
    document.pictures = {{20, "K1", "image1.png", TestDocx::Image("png", 2, 2, 0)}};
    try {
        const FigureImages figures(document, PoolWithFigures({"K1"}), "/bin/false");
        ADD_FAILURE() << "converted";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "figure K1: the picture image1.png needs more memory or time than any figure; "
                  "the file is damaged or not a pool");
    }
}
#endif
