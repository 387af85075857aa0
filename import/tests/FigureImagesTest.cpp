#include "FigureImages.h"
#include "TestDocx.h"

#include <gtest/gtest.h>

namespace {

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
    const FigureImages figures(document, pool);
    EXPECT_EQ(figures.Png("K1"), TestDocx::Image("png", 2, 1, 0));
    EXPECT_EQ(figures.Png("K1-2"), TestDocx::Image("png", 4, 1, 0));
    EXPECT_EQ(figures.Png("K2"), TestDocx::Image("png", 3, 1, 0));
    EXPECT_TRUE(figures.Problems().empty());
}

TEST(FigureImages, UnmatchedPicturesAreReported) {
    PoolDocument document;
    document.pictures = {Picture(20, "", 1), Picture(21, "", 2), Picture(22, "", 3)};
    const FigureImages too_many(document, PoolWithFigures({"K1", "K2"}));
    EXPECT_FALSE(too_many.Has("K1"));
    EXPECT_EQ(too_many.Problems().size(), 1u);

    document.pictures = {{20, "K1", "image1.emf", "not a picture format the toolkit reads"}};
    const FigureImages unreadable(document, PoolWithFigures({"K1"}));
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
        const FigureImages too_large(document, PoolWithFigures({"K1"}));
        EXPECT_FALSE(too_large.Has("K1"));
        ASSERT_EQ(too_large.Problems().size(), 1u);
        EXPECT_EQ(too_large.Problems()[0],
                  "figure K1: the picture image1 is too large (60000 by 60000 pixels)");
    }
}
