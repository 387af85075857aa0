#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

// The parts of a zip archive held in memory, as a Word document stores them.
// A part is unpacked in pieces and counted while it is inflated, so that an
// archive whose few bytes unpack to gigabytes is stopped at a limit whatever
// sizes its directory declares.
class ZipArchive {
public:
    // Receives a part's content piece by piece.
    using Sink = std::function<void(const char* data, std::size_t size)>;

    // Reads the archive's directory; bytes must outlive the archive. Throws
    // std::runtime_error with a one-line message when it is not a readable
    // zip archive.
    explicit ZipArchive(const std::string& bytes);

    bool Has(const std::string& name) const;
    // Hands the content of the part to sink; throws std::runtime_error when the
    // part is damaged or unpacks to more than limit bytes.
    void Read(const std::string& name, std::size_t limit, const Sink& sink) const;
    // The whole content of the part, within limit.
    std::string Read(const std::string& name, std::size_t limit) const;

private:
    struct Entry {
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        std::uint32_t packed_size = 0;
        std::uint32_t size = 0;
        std::uint32_t header_offset = 0;
    };

    const char* PackedData(const std::string& name, const Entry& entry) const;

    const std::string& bytes;
    std::map<std::string, Entry> entries;
};
