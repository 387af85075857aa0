#pragma once

#include <string>

// The size of a picture, read from its file's header without decoding it: a
// few bytes of a PNG or JPEG may declare a picture of gigabytes, which must be
// refused before the decoder allocates it.
namespace PictureHeader {

// More pixels than any figure of a pool needs (the published ones have below
// two million), and few enough to decode in well under a hundred MB.
constexpr long long kMostPixels = 25000000;

enum class Format { kUnknown, kPng, kJpeg, kGif, kBmp };

struct Size {
    Format format = Format::kUnknown;
    long long width = 0;
    long long height = 0;
};

// The format and size the header declares; kUnknown when it is none of the
// four formats or its header is cut short.
Size Read(const std::string& bytes);

} // namespace PictureHeader
