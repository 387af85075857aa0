#pragma once

#include <cstdint>
#include <string>

// What a PNG file's first bytes say, read before anything decodes the
// picture: the figures the program shows and the pictures the importer
// writes are both checked by it.
namespace PngHeader {

// Whether the bytes begin with the PNG signature.
bool IsPng(const std::string& bytes);

// The picture's size as the header (its first chunk, IHDR) gives it; false
// when the bytes do not start as a PNG file does.
bool Size(const std::string& bytes, std::uint32_t& width, std::uint32_t& height);

} // namespace PngHeader
