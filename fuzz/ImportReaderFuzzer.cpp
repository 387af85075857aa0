// Feeds arbitrary bytes to the importer as a file to import: a .docx, text or
// anything else, then to the pool parser and the pool writer's format. Bytes
// that are no zip archive are also read as the XML of a document, wrapped in a
// zip archive here, so that the document reader meets them past the checksum.
// The checks that pictures pass before anything decodes them read the
// document's pictures and the bytes themselves.
// Every failure must be a one-line message; the lines read stay within limits.

#include "DataFolders.h"
#include "DocxReader.h"
#include "FuzzFile.h"
#include "PictureHeader.h"
#include "PoolDocument.h"
#include "PoolTextParser.h"
#include "PoolWriter.h"

#include <zlib.h>

#include <functional>
#include <stdexcept>

namespace {

void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A zip archive of the one part word/document.xml, stored as it is.
std::string StoredDocument(const std::string& xml) {
    const std::string name = "word/document.xml";
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(xml.data()), static_cast<uInt>(xml.size())));
    std::string zip;
    const auto header = [&](bool central) {
        Put16(zip, 20);
        Put16(zip, 0); // flags
        Put16(zip, 0); // stored
        Put32(zip, 0); // time and date
        Put32(zip, crc);
        Put32(zip, static_cast<std::uint32_t>(xml.size()));
        Put32(zip, static_cast<std::uint32_t>(xml.size()));
        Put16(zip, static_cast<unsigned>(name.size()));
        Put16(zip, 0);
        if (central) {
            Put16(zip, 0);
            Put16(zip, 0);
            Put16(zip, 0);
            Put32(zip, 0);
            Put32(zip, 0); // the local header's offset
        }
        zip += name;
    };
    Put32(zip, 0x04034b50);
    header(false);
    zip += xml;
    const std::size_t directory = zip.size();
    Put32(zip, 0x02014b50);
    Put16(zip, 20);
    header(true);
    const std::size_t directory_size = zip.size() - directory;
    Put32(zip, 0x06054b50);
    Put32(zip, 0);
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, static_cast<std::uint32_t>(directory_size));
    Put32(zip, static_cast<std::uint32_t>(directory));
    Put16(zip, 0);
    return zip;
}

// What is checked of a picture before decoding: a GIF kept to its first
// frame keeps its screen and has no more than one frame's bytes.
void CheckPicture(const std::string& bytes) {
    FUZZ_CHECK(PictureHeader::Refusal(bytes).find('\n') == std::string::npos);
    const std::string first = PictureHeader::FirstFrame(bytes);
    FUZZ_CHECK(first.size() <= bytes.size() + 1);
    const PictureHeader::Size size = PictureHeader::Read(bytes), kept = PictureHeader::Read(first);
    FUZZ_CHECK(kept.format == size.format && kept.width == size.width &&
               kept.height == size.height);
    FUZZ_CHECK(PictureHeader::FirstFrame(first) == first);
}

void CheckDocument(const PoolDocument& document) {
    FUZZ_CHECK(document.lines.size() <= PoolDocument::kMostLines);
    for (const PoolDocument::Picture& picture : document.pictures) {
        FUZZ_CHECK(picture.line <= document.lines.size());
        CheckPicture(picture.data);
    }
    PublishedPool pool;
    try {
        pool = PoolTextParser().ParsePool(document.lines);
    } catch (const std::runtime_error& error) {
        FUZZ_CHECK(std::string(error.what()).find('\n') == std::string::npos);
        return;
    }
    FUZZ_CHECK(pool.QuestionCount() > 0);
    PoolWriter::FormatPool(pool, {"Kestrel", "2030-07-01", "2030"});
}

void Read(const std::function<PoolDocument()>& load) {
    PoolDocument document;
    try {
        document = load();
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        FUZZ_CHECK(!message.empty() && message.find('\n') == std::string::npos);
        return;
    }
    CheckDocument(document);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzFile file;
    // A PDF is read by the zorvane-import built beside the fuzzer, as in the program.
    static const std::string importer = DataFolders::Importer(DataFolders::ExecutableDir());
    file.Set(data, size);
    Read([] { return PoolDocument::Load(file.Path(), importer); });

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckPicture(bytes);
    if (bytes.compare(0, 2, "PK") != 0)
        Read([&bytes] { return DocxReader().ReadDocument(StoredDocument(bytes)); });
    return 0;
}
