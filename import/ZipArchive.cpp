/*
 * Reads a ZIP archive held whole in memory. The constructor finds the directory's end record at
 * the back, then walks the central directory into entries, a map from each name to its sizes,
 * method, checksum and local header offset. Read looks a name up, finds its data behind the local
 * header, and passes it to the sink in pieces of at most kPiece bytes, either stored or inflated.
 * Along the way it holds the data to the limit, the declared size and the CRC-32. The other Read
 * gathers those pieces into one string.
 */
#include "ZipArchive.h"

#include <zlib.h>

#include <memory>
#include <stdexcept>

namespace {

// Record signatures, compared with what Read32 takes from the first four bytes of a record.
const std::uint32_t kLocalHeader = 0x04034b50;
const std::uint32_t kDirectoryHeader = 0x02014b50;
const std::uint32_t kDirectoryEnd = 0x06054b50;
// Fixed parts of each record, which come before its variable-length name, extra and comment
// fields.
const std::size_t kLocalHeaderSize = 30;
const std::size_t kDirectoryHeaderSize = 46;
const std::size_t kDirectoryEndSize = 22;
const std::size_t kPiece = 64 * 1024;

std::runtime_error Unreadable() {
    return std::runtime_error("damaged document: the zip archive cannot be read");
}

std::runtime_error Damaged(const std::string& name) {
    return std::runtime_error("damaged document: cannot unpack " + name);
}

std::runtime_error TooLarge(const std::string& name, std::size_t limit) {
    // Limits are shown in whole MB, rounded down: 67,108,864 bytes gives 64.
    return std::runtime_error("too large to be a question pool: " + name +
                              " unpacks to more than " + std::to_string(limit >> 20) + " MB");
}

// Little-endian numbers at an offset already checked to be inside bytes.
std::uint16_t Read16(const std::string& bytes, std::size_t at) {
    // Least significant byte first: the bytes 34 12 give 0x1234.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t Read32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(Read16(bytes, at)) |
           static_cast<std::uint32_t>(Read16(bytes, at + 2)) << 16;
}

// Ends the inflater however the unpacking ends.
struct Inflater {
    z_stream stream{};
    bool ready = false;
    // Negative window bits select raw deflate without a zlib header, as ZIP stores its data; if
    // setup fails, ready stays false and the destructor skips inflateEnd.
    Inflater() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ready)
            inflateEnd(&stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

} // namespace

ZipArchive::ZipArchive(const std::string& archive) : bytes(archive) {
    // The directory's end record closes the archive, perhaps followed by a comment.
    if (bytes.size() < kDirectoryEndSize)
        throw Unreadable();
    std::size_t end = bytes.size() - kDirectoryEndSize;
    // A trailing comment is at most 0xFFFF bytes, so the search goes back no further: in a
    // 100,000-byte archive it scans from 99,978 down to 34,443.
    const std::size_t lowest = end > 0xFFFF ? end - 0xFFFF : 0;
    while (Read32(bytes, end) != kDirectoryEnd) {
        if (end == lowest)
            throw Unreadable();
        --end;
    }
    // Offsets 10 and 16 of the end record hold the total entry count and the directory's start.
    const std::size_t count = Read16(bytes, end + 10);
    std::size_t at = Read32(bytes, end + 16);
    // The directory must lie before the end record; at never passes end, so the end - at below
    // cannot wrap.
    if (at > end)
        throw Unreadable();

    for (std::size_t i = 0; i < count; ++i) {
        if (end - at < kDirectoryHeaderSize || Read32(bytes, at) != kDirectoryHeader)
            throw Unreadable();
        Entry entry;
        entry.flags = Read16(bytes, at + 8);
        entry.method = Read16(bytes, at + 10);
        entry.crc = Read32(bytes, at + 16);
        entry.packed_size = Read32(bytes, at + 20);
        entry.size = Read32(bytes, at + 24);
        const std::size_t name_size = Read16(bytes, at + 28);
        const std::size_t extra_size = Read16(bytes, at + 30);
        const std::size_t comment_size = Read16(bytes, at + 32);
        entry.header_offset = Read32(bytes, at + 42);
        const std::size_t next = at + kDirectoryHeaderSize + name_size + extra_size + comment_size;
        if (next > end)
            throw Unreadable();
        // The first of two parts of one name counts, as in a reader that stops at it.
        entries.emplace(bytes.substr(at + kDirectoryHeaderSize, name_size), entry);
        at = next;
    }
}

bool ZipArchive::Has(const std::string& name) const {
    return entries.count(name) != 0;
}

const char* ZipArchive::PackedData(const std::string& name, const Entry& entry) const {
    const std::size_t header = entry.header_offset;
    // header is checked against the size first so that the subtraction cannot wrap.
    if (header > bytes.size() || bytes.size() - header < kLocalHeaderSize ||
        Read32(bytes, header) != kLocalHeader)
        throw Damaged(name);
    // The data is placed by the local header's own name and extra lengths, which may differ from
    // the directory's.
    const std::size_t data =
        header + kLocalHeaderSize + Read16(bytes, header + 26) + Read16(bytes, header + 28);
    if (data > bytes.size() || bytes.size() - data < entry.packed_size)
        throw Damaged(name);
    return bytes.data() + data;
}

void ZipArchive::Read(const std::string& name, std::size_t limit, const Sink& sink) const {
    const auto found = entries.find(name);
    if (found == entries.end())
        throw std::runtime_error("damaged document: the archive has no " + name);
    const Entry& entry = found->second;
    // Encrypted parts, and sizes beyond 4 GB kept in the zip64 records, are not in a Word document.
    if ((entry.flags & 1) || entry.packed_size == 0xFFFFFFFF || entry.size == 0xFFFFFFFF)
        throw Damaged(name);
    const char* packed = PackedData(name, entry);

    uLong crc = crc32(0, Z_NULL, 0);
    std::size_t size = 0;
    if (entry.method == 0) {
        if (entry.packed_size != entry.size)
            throw Damaged(name);
        // Stored data that is too large is refused whole, before any of it reaches the sink.
        if (entry.size > limit)
            throw TooLarge(name, limit);
        for (std::size_t done = 0; done < entry.size; done += kPiece) {
            const std::size_t piece = std::min<std::size_t>(kPiece, entry.size - done);
            crc =
                crc32(crc, reinterpret_cast<const Bytef*>(packed + done), static_cast<uInt>(piece));
            sink(packed + done, piece);
        }
        size = entry.size;
    } else if (entry.method == 8) {
        Inflater inflater;
        if (!inflater.ready)
            throw Damaged(name);
        z_stream& stream = inflater.stream;
        // zlib's input pointer is not const, but inflate only reads through it.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed));
        stream.avail_in = entry.packed_size;
        const std::unique_ptr<char[]> piece(new char[kPiece]);
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            stream.next_out = reinterpret_cast<Bytef*>(piece.get());
            stream.avail_out = kPiece;
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
                throw Damaged(name);
            const std::size_t got = kPiece - stream.avail_out;
            // No output, with the input used up and no stream end, means the deflate data was cut
            // short.
            if (got == 0 && status == Z_OK && stream.avail_in == 0)
                throw Damaged(name); // the packed data ends too soon
            size += got;
            // Both checks come before the sink, so it never receives more than limit or more than
            // the declared size.
            if (size > limit)
                throw TooLarge(name, limit);
            if (size > entry.size)
                throw Damaged(name);
            crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.get()), static_cast<uInt>(got));
            if (got > 0)
                sink(piece.get(), got);
        }
    } else {
        throw std::runtime_error("damaged document: " + name +
                                 " is packed in a way that cannot be read");
    }
    // Both methods end here: the bytes passed on must match the declared size and the checksum.
    if (size != entry.size || crc != entry.crc)
        throw Damaged(name);
}

std::string ZipArchive::Read(const std::string& name, std::size_t limit) const {
    std::string content;
    // Every piece is appended, and the string is returned only if Read did not throw.
    Read(name, limit,
         [&content](const char* data, std::size_t size) { content.append(data, size); });
    return content;
}
