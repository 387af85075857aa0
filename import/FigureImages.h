#pragma once

#include "PoolDocument.h"
#include "PublishedPool.h"

#include <map>
#include <string>
#include <vector>

// The figures of a pool as PNG files, taken from the pictures its document
// embeds after the pool body begins. A picture whose alternative text names a
// figure is that figure; the other pictures are taken in document order for
// the remaining figures in figure order, the order the figure pages print
// them in, when their numbers agree.
class FigureImages {
public:
    FigureImages(const PoolDocument& document, const PublishedPool& pool);

    bool Has(const std::string& figure) const { return png.count(figure) != 0; }
    // The figure as a PNG file; empty when the document holds none for it.
    const std::string& Png(const std::string& figure) const;
    // What went wrong in matching or converting pictures, one line each.
    const std::vector<std::string>& Problems() const { return problems; }

    // Turns a PNG, JPEG, GIF or BMP file into PNG; empty when it cannot be read.
    static std::string ConvertToPng(const std::string& image);

private:
    void Add(const std::string& figure, const PoolDocument::Picture& picture);

    std::map<std::string, std::string> png;
    std::vector<std::string> problems;
};
