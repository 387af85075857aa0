#pragma once

#include "PoolDocument.h"

#include <functional>
#include <istream>
#include <ostream>
#include <string>

// Reads the text and the embedded pictures of a PDF made from a Word
// document (see PopplerReader and PdfParagraphs). A damaged or hostile file
// can make a PDF library use any amount of memory or time, or crash it: the
// reading runs in a process of its own, zorvane-import started afresh with
// the internal option kChildOption, held to a few hundred MB and a minute.
class PdfReader {
public:
    // Told each page as it is read, and the number of pages.
    using PageRead = std::function<void(int page, int pages)>;

    // The option that makes zorvane-import the reading process.
    static const char* const kChildOption;

    // importer: the zorvane-import program that reads in its own process.
    explicit PdfReader(const std::string& importer);

    // Throws std::runtime_error with a one-line message when the bytes are not
    // a PDF with readable text, or the reading passed its limits.
    PoolDocument ReadDocument(const std::string& bytes, const PageRead& page_read = nullptr);

    // The same reading in this process, without those limits; for the
    // reading process itself, the fuzzer and the tests.
    static PoolDocument ReadInThisProcess(const std::string& bytes,
                                          const PageRead& page_read = nullptr);

    // What zorvane-import does with kChildOption PARENT: reads the PDF's bytes
    // from in, and writes the pages read and then the document, or why it
    // could not be read, to out. Returns the exit status.
    static int RunChild(const std::string& parent, std::istream& in, std::ostream& out);

private:
    std::string importer;
};
