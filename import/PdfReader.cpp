/*
 * Reads a PDF pool publication in a separate zorvane-import process and turns what that process
 * writes back into a PoolDocument. ReadDocument, on the parent's side, starts the importer with
 * kChildOption, hands it the PDF's bytes, passes on each page record as it arrives, and then
 * decodes the final record. RunChild, on the child's side, reads the PDF in its own process
 * through PopplerReader and PdfParagraphs. It writes one page record per page read, then the
 * serialized document or the reason it failed. Serialize and Deserialize must keep the same field
 * order.
 */
#include "PdfReader.h"

#include "PdfParagraphs.h"
#include "PopplerReader.h"
#include "ReadingProcess.h"

#include <cstdint>
#include <stdexcept>

const char* const PdfReader::kChildOption = "--read-pdf-for";

namespace {

// Used whenever the reading process does not finish or its answer is not well formed.
const char* const kChildFailed = "reading the PDF needs more memory or time than any question "
                                 "pool publication; the file is damaged or not a pool";

// What the reading process writes (see ReadingProcess): "P", page, pages: a
// page was read; then "D" and the document, or "E" and why it could not be read.
const std::size_t kPageRecord = 1 + 8 + 8;

// The field order here (line count, lines, picture count, then line, description, name and data
// for each picture) is the order Deserialize reads back.
std::string Serialize(const PoolDocument& document) {
    using ReadingProcess::PutNumber;
    using ReadingProcess::PutText;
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

std::uint64_t TakeNumber(const std::string& bytes, std::size_t& pos) {
    return ReadingProcess::TakeNumber(bytes, pos, kChildFailed);
}

std::string TakeText(const std::string& bytes, std::size_t& pos) {
    return ReadingProcess::TakeText(bytes, pos, kChildFailed);
}

PoolDocument Deserialize(const std::string& bytes, std::size_t pos) {
    if (pos >= bytes.size())
        throw std::runtime_error(kChildFailed);
    // An error record carries the child's message as is, so the user sees why the PDF could not be
    // read.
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
    std::string output;
    // Chunks may split a record. The loop takes a page record only once all kPageRecord bytes are
    // present; a partial one waits for the next chunk.
    std::size_t reported = 0; // the records of pages read that were passed on
    const bool ended =
        ReadingProcess::Run(importer, kChildOption, bytes, [&](const std::string& chunk) {
            output += chunk;
            std::size_t pos = reported;
            // The loop stops at the first byte that is not 'P', which is where the 'D' or 'E'
            // record begins.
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
    // Decoding starts past the last page record passed on.
    return Deserialize(output, reported);
}

PoolDocument PdfReader::ReadInThisProcess(const std::string& bytes, const PageRead& page_read) {
    return PdfParagraphs::Build(PopplerReader::ReadLayout(bytes, page_read));
}

int PdfReader::RunChild(const std::string& parent, std::istream& in, std::ostream& out) {
    return ReadingProcess::Serve(
        parent, in, out, kChildFailed, [](const std::string& bytes, std::ostream& records) {
            // Each page record is written as soon as its page is read, ahead of the document, so
            // the parent can report progress while the child is still reading.
            ReadingProcess::Write(
                records, Serialize(ReadInThisProcess(bytes, [&records](int page, int pages) {
                    std::string record = "P";
                    ReadingProcess::PutNumber(record, static_cast<std::uint64_t>(page));
                    ReadingProcess::PutNumber(record, static_cast<std::uint64_t>(pages));
                    ReadingProcess::Write(records, record);
                })));
        });
}
