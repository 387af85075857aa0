#pragma once

#include "PoolDocument.h"

#include <map>
#include <string>

class wxXmlNode;

// Reads the body text and the embedded pictures of a Word .docx document, a
// zip archive of XML parts. Each paragraph becomes one line; a line break
// inside a paragraph starts another line, a page break does not.
class DocxReader {
public:
    // Throws std::runtime_error with a one-line message when the bytes are not
    // a readable Word document.
    PoolDocument ReadDocument(const std::string& bytes);

private:
    void ReadArchive(const std::string& bytes);
    std::map<std::string, std::string> ReadRelationships(const std::string& part_name) const;
    void ReadBlock(const wxXmlNode* node);
    void ReadParagraph(const wxXmlNode* paragraph);
    void ReadInline(const wxXmlNode* node);
    void ReadRun(const wxXmlNode* run);
    void ReadPictures(const wxXmlNode* drawing);
    void AddPicture(const std::string& relationship, const std::string& description);
    void EndLine();

    std::map<std::string, std::string> parts;  // archive contents by name
    std::map<std::string, std::string> images; // relationship id to part name
    PoolDocument document;
    std::string line; // the line being read
};
