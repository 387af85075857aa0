#pragma once

#include <string>

// What a picture's file says of it, read without decoding it: a few bytes of
// a PNG or JPEG may declare a picture of gigabytes, a small GIF may hold
// frames of gigabytes, a small JPEG thousands of scans that each make the
// decoder go over the whole picture again. Such pictures must be refused
// before a decoder starts on them.
namespace PictureHeader {

// More pixels than any figure of a pool needs (the published ones have below
// two million), and few enough to decode in well under a hundred MB.
constexpr long long kMostPixels = 25000000;
// All the figures of a pool together (the published ones have a few million).
constexpr long long kMostTotalPixels = 50000000;
// A progressive JPEG comes in about ten scans; a hundred decode in well under
// a second even at the largest size.
constexpr int kMostScans = 100;

enum class Format { kUnknown, kPng, kJpeg, kGif, kBmp };

struct Size {
    Format format = Format::kUnknown;
    long long width = 0;
    long long height = 0;
};

// The format and size the header declares; kUnknown when it is none of the
// four formats or its header is cut short.
Size Read(const std::string& bytes);

// Why the picture must not be decoded, such as "is too large (60000 by 60000
// pixels)", or empty when it may be: its size, the size of every frame of a
// GIF, the number of scans of a JPEG.
std::string Refusal(const std::string& bytes);

// A GIF with its first frame only, the one a figure shows: decoders make
// every frame at once. Other pictures as they are.
std::string FirstFrame(const std::string& bytes);

} // namespace PictureHeader
