#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small Word documents made by the tests: a zip archive with the parts a
// .docx needs, a body given as WordprocessingML, and embedded pictures.
class TestDocx {
public:
    // Adds one paragraph with a single run holding text.
    TestDocx& Paragraph(const std::string& text);
    // Adds one paragraph per line.
    TestDocx& Paragraphs(const std::vector<std::string>& lines);
    // Adds raw body XML, e.g. a paragraph with several runs.
    TestDocx& Xml(const std::string& xml);
    // Adds a paragraph showing a picture, with its alternative text.
    TestDocx& Picture(const std::string& image, const std::string& extension,
                      const std::string& description = std::string());

    // The .docx file as bytes.
    std::string Bytes() const;

    // A small valid image, filled with one colour.
    static std::string Image(const char* type, int width, int height, unsigned char red);
    // An animated GIF of blank frames that fill the screen it declares.
    static std::string AnimatedGif(int width, int height, int frames);
    // A grey progressive JPEG of empty scans: each still makes a decoder go
    // over every block of the picture.
    static std::string ProgressiveJpeg(int width, int height, int scans);

private:
    std::string body;
    std::vector<std::pair<std::string, std::string>> media; // part name, bytes
};

// Bytes of a zip archive with these parts, stored in this order.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& parts);

// A zip archive of one deflated part whose directory gives declared_size as
// its size: how a zip bomb hides what it unpacks to.
std::string MakeDeflatedZip(const std::string& name, const std::string& content,
                            std::uint32_t declared_size);

// The body of a document.xml around body XML.
std::string DocumentXml(const std::string& body);
