#include "PdfReader.h"

#include "PdfParagraphs.h"
#include "PlatformFiles.h"
#include "PopplerReader.h"

#include <cstdint>
#include <iterator>
#include <new>
#include <stdexcept>

const char* const PdfReader::kChildOption = "--read-pdf-for";

namespace {

// The reading process may use this much memory and time.
const std::size_t kChildMemory = 256u << 20;
const int kChildSeconds = 60;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

const char* const kChildFailed = "reading the PDF needs more memory or time than any question "
                                 "pool publication; the file is damaged or not a pool";

// What the reading process writes: records of a letter and their content.
// "P" page, pages: a page was read; then "D" and the document, or "E" and
// why it could not be read. Numbers take 8 bytes, least significant first.
const std::size_t kPageRecord = 1 + 8 + 8;
void PutNumber(std::string& out, std::uint64_t number) {
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((number >> (8 * i)) & 0xFF);
}

void PutText(std::string& out, const std::string& text) {
    PutNumber(out, text.size());
    out += text;
}

std::string Serialize(const PoolDocument& document) {
    std::string out = "D";
    PutNumber(out, document.lines.size());
    for (const std::string& line : document.lines)
        PutText(out, line);
    PutNumber(out, document.pictures.size());
    for (const PoolDocument::Picture& picture : document.pictures) {
        PutNumber(out, picture.line);
        PutText(out, picture.description);
        PutText(out, picture.name);
        PutText(out, picture.data);
    }
    return out;
}

// What Serialize wrote, read from pos on; throws when it is cut short.
std::uint64_t TakeNumber(const std::string& bytes, std::size_t& pos) {
    if (bytes.size() - pos < 8)
        throw std::runtime_error(kChildFailed);
    std::uint64_t number = 0;
    for (int i = 0; i < 8; ++i)
        number |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[pos++])) << (8 * i);
    return number;
}

std::string TakeText(const std::string& bytes, std::size_t& pos) {
    const std::uint64_t size = TakeNumber(bytes, pos);
    if (bytes.size() - pos < size)
        throw std::runtime_error(kChildFailed);
    pos += size;
    return bytes.substr(pos - size, size);
}

PoolDocument Deserialize(const std::string& bytes, std::size_t pos) {
    if (pos >= bytes.size())
        throw std::runtime_error(kChildFailed);
    if (bytes[pos] == 'E')
        throw std::runtime_error(bytes.substr(pos + 1));
    if (bytes[pos] != 'D')
        throw std::runtime_error(kChildFailed);
    ++pos;
    PoolDocument document;
    for (std::uint64_t lines = TakeNumber(bytes, pos); lines > 0; --lines)
        document.lines.push_back(TakeText(bytes, pos));
    for (std::uint64_t pictures = TakeNumber(bytes, pos); pictures > 0; --pictures) {
        PoolDocument::Picture picture;
        picture.line = TakeNumber(bytes, pos);
        picture.description = TakeText(bytes, pos);
        picture.name = TakeText(bytes, pos);
        picture.data = TakeText(bytes, pos);
        document.pictures.push_back(std::move(picture));
    }
    return document;
}

} // namespace

PdfReader::PdfReader(const std::string& a_importer) : importer(a_importer) {}

PoolDocument PdfReader::ReadDocument(const std::string& bytes, const PageRead& page_read) {
    PlatformFiles::ChildLimits limits;
    // The sanitizers reserve terabytes of address space up front; there the
    // memory limit is theirs.
    limits.memory = kSanitized ? 0 : kChildMemory;
    limits.cpu_seconds = kChildSeconds;
    limits.wall_seconds = kChildSeconds;
    std::string output;
    std::size_t reported = 0; // the records of pages read that were passed on
    const bool ended = PlatformFiles::RunLimited(
        importer, {kChildOption, std::to_string(PlatformFiles::ProcessId())}, bytes, limits,
        [&](const std::string& chunk) {
            output += chunk;
            std::size_t pos = reported;
            while (output.size() - pos >= kPageRecord && output[pos] == 'P') {
                ++pos;
                const std::uint64_t page = TakeNumber(output, pos);
                const std::uint64_t pages = TakeNumber(output, pos);
                if (page_read)
                    page_read(static_cast<int>(page), static_cast<int>(pages));
            }
            reported = pos;
        });
    if (!ended)
        throw std::runtime_error(kChildFailed);
    return Deserialize(output, reported);
}

PoolDocument PdfReader::ReadInThisProcess(const std::string& bytes, const PageRead& page_read) {
    return PdfParagraphs::Build(PopplerReader::ReadLayout(bytes, page_read));
}

int PdfReader::RunChild(const std::string& parent, std::istream& in, std::ostream& out) {
    if (parent.empty() || parent.size() > 9 ||
        parent.find_first_not_of("0123456789") != std::string::npos)
        return 2;
    PlatformFiles::SetUpLimitedChild(std::stoul(parent));
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string message;
    try {
        message = Serialize(ReadInThisProcess(bytes, [&out](int page, int pages) {
            std::string record = "P";
            PutNumber(record, static_cast<std::uint64_t>(page));
            PutNumber(record, static_cast<std::uint64_t>(pages));
            out.write(record.data(), static_cast<std::streamsize>(record.size())).flush();
        }));
    } catch (const std::bad_alloc&) {
        message = std::string("E") + kChildFailed;
    } catch (const std::exception& error) {
        message = std::string("E") + error.what();
    }
    out.write(message.data(), static_cast<std::streamsize>(message.size())).flush();
    return out ? 0 : 1;
}
