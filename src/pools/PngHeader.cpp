/*
 * Checks a PNG signature and reads width and height from the IHDR chunk, which must come first, at
 * fixed offsets 16 and 20. Size checks for 24 bytes first, so reads stay in range.
 */
#include "PngHeader.h"

namespace PngHeader {

bool IsPng(const std::string& bytes) {
    return bytes.compare(0, 8, "\x89PNG\r\n\x1A\n", 8) == 0;
}

bool Size(const std::string& bytes, std::uint32_t& width, std::uint32_t& height) {
    if (bytes.size() < 24 || !IsPng(bytes) || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    // Four bytes, most significant first: 00 00 01 00 gives 256.
    auto big_endian = [&bytes](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    width = big_endian(16);
    height = big_endian(20);
    return true;
}

} // namespace PngHeader
