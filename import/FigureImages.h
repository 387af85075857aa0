#pragma once

#include "PoolDocument.h"
#include "PublishedPool.h"

#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// The figures of a pool as PNG files, taken from the pictures its document
// embeds after the pool body begins. A picture whose alternative text names a
// figure is that figure; the other pictures are taken in document order for
// the remaining figures in figure order, the order the figure pages print
// them in, when their numbers agree.
//
// Pictures are checked before anything decodes them (PictureHeader), then
// decoded and made PNG files in a process of their own (ReadingProcess).
class FigureImages {
public:
    // The option that makes zorvane-import the process that converts pictures.
    static const char* const kChildOption;

    // importer: zorvane-import, which converts the pictures. Throws
    // std::runtime_error with a one-line message when converting them breaks
    // the limits of that process.
    FigureImages(const PoolDocument& document, const PublishedPool& pool,
                 const std::string& importer);

    bool Has(const std::string& figure) const { return png.count(figure) != 0; }
    // The figure as a PNG file; empty when the document holds none for it.
    const std::string& Png(const std::string& figure) const;
    // What went wrong in matching or converting pictures, one line each.
    const std::vector<std::string>& Problems() const { return problems; }

    // Turns a PNG, JPEG, GIF or BMP file into PNG, a GIF by its first frame;
    // empty when it cannot be read or must not be decoded. In this process:
    // what the converting process does.
    static std::string ConvertToPng(const std::string& image);

    // What zorvane-import does with kChildOption PARENT: reads the pictures
    // from in and writes each as a PNG file, as it is converted, to out.
    // Returns the exit status.
    static int RunChild(const std::string& parent, std::istream& in, std::ostream& out);

private:
    struct Conversion {
        std::string figure;
        const PoolDocument::Picture* picture;
    };

    void Add(const std::string& figure, const PoolDocument::Picture& picture);
    void Convert(const std::string& importer);

    std::vector<Conversion> conversions; // checked, to be converted
    long long pixels = 0;                // of the pictures to be converted
    std::map<std::string, std::string> png;
    std::vector<std::string> problems;
};
