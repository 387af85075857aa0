#pragma once

#include "PoolDocument.h"

#include <map>
#include <string>
#include <vector>

class ZipArchive;

// Reads the body text and the embedded pictures of a Word .docx document, a
// zip archive of XML parts. Each paragraph becomes one line; a line break
// inside a paragraph starts another line, a page break does not.
//
// The document's XML is read as it is unpacked, element by element, so that
// time and memory grow with the document's text and no more; each part
// unpacks only up to a limit.
class DocxReader {
public:
    // Throws std::runtime_error with a one-line message when the bytes are not
    // a readable Word document, or one too large to be a question pool.
    PoolDocument ReadDocument(const std::string& bytes);

    // Unpacked sizes beyond which a part is not one of a question pool: the
    // published documents are a few MB of XML, their pictures a few hundred kB.
    static const std::size_t kLargestXml;
    static const std::size_t kLargestRelationships;
    static const std::size_t kLargestPicture;
    static const std::size_t kLargestPictures; // all the pictures together

private:
    // What an element of the document means for the text, by where it stands.
    enum class Mode {
        kDocument,        // the root
        kBlock,           // body, tables, content controls: holds paragraphs
        kParagraph,       // a paragraph: its end ends the line
        kInline,          // hyperlinks, insertions, fields: hold runs
        kInlineAlternate, // alternatives around runs: the first choice counts
        kRun,             // a run of text with its properties
        kRunProperties,   // the first properties of a run
        kText,            // text of a run
        kRunAlternate,    // alternatives inside a run: the first choice's picture counts
        kPicture,         // a drawing and everything in it
        kSkip,            // nothing below counts
    };
    struct Frame {
        Mode mode;
        bool choice_seen = false; // of alternatives: the first choice has been met
    };

    std::map<std::string, std::string> ReadRelationships(const ZipArchive& archive,
                                                         const std::string& part_name) const;
    void StartElement(const char* name, const char** attributes);
    void EndElement();
    Mode ChildMode(Frame& parent, const std::string& name, const char** attributes);
    void StartPicture();
    void NotePicturePart(const std::string& name, const char** attributes);
    void AddPicture();
    void EndLine();

    const ZipArchive* archive = nullptr;
    std::map<std::string, std::string> images; // relationship id to part name
    PoolDocument document;
    std::size_t picture_bytes = 0;
    std::string line;        // the line being read
    std::vector<Frame> open; // the elements open at the parser's position
    bool body_seen = false;
    bool root_is_document = false;
    // The run being read.
    std::string alignment;
    bool run_properties_seen = false;
    bool alignment_seen = false;
    std::string text; // of the w:t being read
    // The picture being read: where it started, and what was found in it so far.
    std::size_t picture_depth = 0;
    bool picture_properties_seen = false;
    std::string picture_description;
    std::string picture_blip, picture_imagedata;
    bool picture_blip_seen = false, picture_imagedata_seen = false;
};
