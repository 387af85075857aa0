#pragma once

#include "PdfLayout.h"
#include "PoolDocument.h"

// Turns the printed lines of a PDF made from a Word document back into the
// document's paragraphs. A line joins the one before it only where Word
// wrapped the text there, so that each paragraph becomes one line, as Word
// saved it. Raised and lowered digits become superscript and subscript
// digits. Each picture stands after the lines above it, with the figure
// caption printed next to it as its description.
namespace PdfParagraphs {

// Throws std::runtime_error when the pages hold no text at all.
PoolDocument Build(PdfLayout layout);

} // namespace PdfParagraphs
