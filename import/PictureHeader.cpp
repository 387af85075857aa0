#include "PictureHeader.h"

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

} // namespace

Size Read(const std::string& bytes) {
    if (bytes.size() >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0 &&
        bytes.compare(12, 4, "IHDR") == 0)
        return {Format::kPng, BigEndian(bytes, 16, 4), BigEndian(bytes, 20, 4)};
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

} // namespace PictureHeader
