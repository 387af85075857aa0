#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The text of a published pool, one paragraph a line in UTF-8, with the
// pictures the document embeds. Comes from a Word .docx file, a PDF made
// from one, or plain text saved from one.
class PoolDocument {
public:
    struct Picture {
        std::size_t line = 0;    // index of the line the picture stands in
        std::string description; // its alternative text, which may name the figure
        std::string name;        // its file inside the document, for messages
        std::string data;        // the image file as stored
    };

    // More lines than any pool has (the published ones have some thousands);
    // a document with more is refused before it fills the memory.
    static constexpr std::size_t kMostLines = 1000000;
    // More text than any pool has (the published ones are below 1 MB).
    static constexpr std::size_t kLargestText = 64u << 20;

    // Told each page of a PDF as it is read, and the number of pages.
    using PageRead = std::function<void(int page, int pages)>;

    // Reads a .docx, PDF or text file; throws std::runtime_error with a one-line
    // message for files that are neither, or cannot be read. A PDF is read by
    // the program importer (zorvane-import) in a process of its own.
    static PoolDocument Load(const std::string& path, const std::string& importer,
                             const PageRead& page_read = nullptr);
    // Decodes text in UTF-8 (with or without a byte order mark), UTF-16 with a
    // byte order mark, or Windows-1252, the encodings Word saves plain text in.
    static PoolDocument FromText(const std::string& bytes);

    std::vector<std::string> lines;
    std::vector<Picture> pictures;
};
