#include "PictureHeader.h"

#include "PngHeader.h"

#include <cstdint>

namespace PictureHeader {

namespace {

unsigned Byte(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

long long BigEndian(const std::string& bytes, std::size_t at, int length) {
    long long value = 0;
    for (int i = 0; i < length; ++i)
        value = value << 8 | Byte(bytes, at + i);
    return value;
}

long long LittleEndian(const std::string& bytes, std::size_t at, int length) {
    long long value = 0;
    for (int i = length; i-- > 0;)
        value = value << 8 | Byte(bytes, at + i);
    return value;
}

// The frame header of a JPEG follows markers that each give their length.
Size ReadJpeg(const std::string& bytes) {
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (Byte(bytes, at) != 0xFF)
            return Size();
        const unsigned marker = Byte(bytes, at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(BigEndian(bytes, at + 2, 2));
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > bytes.size())
                return Size();
            return {Format::kJpeg, BigEndian(bytes, at + 7, 2), BigEndian(bytes, at + 5, 2)};
        }
        if (length < 2)
            return Size();
        at += 2 + length;
    }
    return Size();
}

// Past the data sub-blocks that start at `at`; npos when they are cut short.
std::size_t SkipSubBlocks(const std::string& bytes, std::size_t at) {
    while (at < bytes.size()) {
        const unsigned size = Byte(bytes, at);
        at += 1 + size;
        if (size == 0)
            return at;
    }
    return std::string::npos;
}

// The size of a colour table whose flags byte is at `at`.
std::size_t ColourTable(const std::string& bytes, std::size_t at) {
    const unsigned flags = Byte(bytes, at);
    return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0;
}

// Calls frame(end, width, height) for each image of a GIF, `end` where its
// data ends, until it returns false or the blocks end.
template <typename Frame> void EachGifFrame(const std::string& bytes, Frame frame) {
    if (bytes.size() < 13)
        return;
    // After the screen descriptor and its colour table: extensions and images.
    for (std::size_t at = 13 + ColourTable(bytes, 10); at < bytes.size();) {
        const unsigned kind = Byte(bytes, at);
        if (kind == 0x21 && at + 2 < bytes.size()) { // an extension
            at = SkipSubBlocks(bytes, at + 2);
        } else if (kind == 0x2C && at + 11 < bytes.size()) { // an image
            // Its descriptor, colour table and LZW code size, then its data.
            const std::size_t end = SkipSubBlocks(bytes, at + 11 + ColourTable(bytes, at + 9));
            if (!frame(end, LittleEndian(bytes, at + 5, 2), LittleEndian(bytes, at + 7, 2)))
                return;
            at = end;
        } else {
            return; // the trailer, or damage that the decoder meets too
        }
    }
}

std::string Pixels(long long width, long long height) {
    return std::to_string(width) + " by " + std::to_string(height) + " pixels";
}

} // namespace

Size Read(const std::string& bytes) {
    std::uint32_t width = 0, height = 0;
    if (PngHeader::Size(bytes, width, height))
        return {Format::kPng, width, height};
    if (bytes.size() >= 4 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xD8)
        return ReadJpeg(bytes);
    if (bytes.size() >= 10 && bytes.compare(0, 4, "GIF8") == 0)
        return {Format::kGif, LittleEndian(bytes, 6, 2), LittleEndian(bytes, 8, 2)};
    if (bytes.size() >= 26 && bytes.compare(0, 2, "BM") == 0) {
        // Signed: a negative height stores the rows top down.
        const long long width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
        const long long height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
        return {Format::kBmp, width < 0 ? -width : width, height < 0 ? -height : height};
    }
    return Size();
}

std::string Refusal(const std::string& bytes) {
    const Size size = Read(bytes);
    if (size.width * size.height > kMostPixels)
        return "is too large (" + Pixels(size.width, size.height) + ")";
    std::string refusal;
    if (size.format == Format::kGif) {
        EachGifFrame(bytes, [&](std::size_t, long long width, long long height) {
            if (width * height > kMostPixels)
                refusal = "has a frame too large for a figure (" + Pixels(width, height) + ")";
            return refusal.empty();
        });
    } else if (size.format == Format::kJpeg) {
        // Every scan starts with this marker, which the coded data never holds.
        int scans = 0;
        for (std::size_t at = bytes.find("\xFF\xDA"); at != std::string::npos;
             at = bytes.find("\xFF\xDA", at + 2))
            ++scans;
        if (scans > kMostScans)
            refusal = "has " + std::to_string(scans) + " scans, more than the " +
                      std::to_string(kMostScans) + " a figure may have";
    }
    return refusal;
}

std::string FirstFrame(const std::string& bytes) {
    if (Read(bytes).format != Format::kGif)
        return bytes;
    std::size_t end = std::string::npos;
    EachGifFrame(bytes, [&end](std::size_t frame_end, long long, long long) {
        end = frame_end;
        return false;
    });
    if (end == std::string::npos || end > bytes.size())
        return bytes;                     // damaged: the decoder refuses it as it is
    return bytes.substr(0, end) + "\x3B"; // and the trailer
}

} // namespace PictureHeader
