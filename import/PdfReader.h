#pragma once

#include "PoolDocument.h"

#include <string>

// Reads the text and the embedded pictures of a PDF made from a Word
// document. The PDF holds positioned lines, not paragraphs: a line joins the
// one before it only where the text was wrapped there, so that each paragraph
// becomes one line, as Word saved it. Raised and lowered digits become
// superscript and subscript digits. Each picture is decoded and kept as PNG,
// with the figure caption printed next to it as its description.
class PdfReader {
public:
    // Throws std::runtime_error with a one-line message when the bytes are not
    // a PDF with readable text. The reading runs in a child process held to a
    // few hundred MB and a minute, which no damaged or hostile file can pass.
    PoolDocument ReadDocument(const std::string& bytes);

    // The same reading in this process, without those limits; for the fuzzer.
    static PoolDocument ReadInThisProcess(const std::string& bytes);
};
