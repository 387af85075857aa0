/*
 * Builds a PDF in memory from chained calls: Page, Text, Lines and Image append content-stream
 * operators and picture dictionaries to the last page, creating a first page when there is none,
 * and Bytes numbers every object, writes them out, records their byte offsets in a cross-reference
 * table and ends with a trailer. Positions given from the top are flipped against the page height,
 * since PDF measures up from the bottom.
 */
#include "TestPdf.h"

#include <cstdio>

namespace {

// US Letter height in points; every top-based y is subtracted from it.
const double kPageHeight = 792;

// Two decimals keep sub-point positions while the operators stay short: 712 is written as
// "712.00".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A PDF string literal.
std::string Literal(const std::string& text) {
    // Parentheses and backslashes get a backslash before them, so "a(b)" becomes (a\(b\)) and the
    // literal still ends where it should.
    std::string literal = "(";
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            literal += '\\';
        literal += c;
    }
    return literal + ")";
}

} // namespace

const double TestPdf::kLeft = 72;
// The text area of a Letter page with 1-inch margins is 468 points wide.
const double TestPdf::kLineLength = 78;

TestPdf& TestPdf::Page() {
    pages.emplace_back();
    return *this;
}

TestPdf& TestPdf::Text(double x, double y, double size, const std::string& text) {
    if (pages.empty())
        Page();
    // The text matrix puts the baseline 0.8 of the size below the top y: 10-point text at y 72
    // sits at 792 - 72 - 8 = 712 from the bottom.
    pages.back().content += "BT " + font + " " + Number(size) + " Tf 1 0 0 1 " + Number(x) + " " +
                            Number(kPageHeight - y - size * 0.8) + " Tm " + Literal(text) +
                            " Tj ET\n";
    return *this;
}

TestPdf& TestPdf::Helvetica() {
    font = "/F2";
    return *this;
}

TestPdf& TestPdf::Lines(const std::vector<std::string>& lines, double y) {
    for (const std::string& line : lines) {
        // An empty line draws nothing but still moves y down 12 points, so blank paragraphs leave
        // their gap.
        if (!line.empty())
            Text(kLeft, y, 10, line);
        y += 12;
    }
    return *this;
}

TestPdf& TestPdf::Image(double x, double y, double box_width, double box_height, int width,
                        int height, const std::string& data, const std::string& filter,
                        const std::string& colour_space) {
    if (pages.empty())
        Page();
    PageContent& page = pages.back();
    // Names run /Im1, /Im2 and on per page, in the same order Bytes lists the picture objects in
    // the page's XObject dictionary.
    const std::string name = "/Im" + std::to_string(page.pictures.size() + 1);
    // The cm matrix scales the unit square an image is drawn into up to the box, with its lower
    // left corner at 792 - y - box_height.
    page.content += "q " + Number(box_width) + " 0 0 " + Number(box_height) + " " + Number(x) +
                    " " + Number(kPageHeight - y - box_height) + " cm " + name + " Do Q\n";
    std::string dictionary = "/Type /XObject /Subtype /Image /Width " + std::to_string(width) +
                             " /Height " + std::to_string(height) + " /ColorSpace /" +
                             colour_space + " /BitsPerComponent 8";
    if (!filter.empty())
        dictionary += " /Filter /" + filter;
    page.pictures.push_back({dictionary, data});
    return *this;
}

TestPdf& TestPdf::Lock() {
    locked = true;
    return *this;
}

std::string TestPdf::Bytes() const {
    // Objects: 1 catalogue, 2 page tree, 3 and 4 fonts, then per page the
    // page, its content and its images, then the lock.
    std::vector<std::string> objects(4);
    std::string kids;
    for (const PageContent& page : pages) {
        // The first four objects are fixed, so the first page is object 5, its content 6 and its
        // pictures from 7; a page with two pictures uses 5 to 8 and the next page starts at 9.
        const std::size_t page_number = objects.size() + 1;
        kids += std::to_string(page_number) + " 0 R ";
        std::string images;
        for (std::size_t i = 0; i < page.pictures.size(); ++i)
            images +=
                "/Im" + std::to_string(i + 1) + " " + std::to_string(page_number + 2 + i) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                          std::to_string(page_number + 1) +
                          " 0 R /Resources << /Font << /F1 3 0 R /F2 4 0 R >> /XObject << " +
                          images + ">> >> >>");
        objects.push_back("<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n" +
                          page.content + "\nendstream");
        for (const Picture& picture : page.pictures)
            objects.push_back("<< " + picture.dictionary + " /Length " +
                              std::to_string(picture.data.size()) + " >>\nstream\n" + picture.data +
                              "\nendstream");
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>";
    objects[3] =
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    // The lock dictionary is appended after every page object, so the trailer finds it as object
    // number objects.size().
    if (locked)
        objects.push_back("<< /Filter /Standard /V 1 /R 2 /P -4 /O <" + std::string(64, 'A') +
                          "> /U <" + std::string(64, 'B') + "> >>");

    // The bytes above 127 on the second line mark the file as binary.
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // Entry 0 is the head of the free list; every entry is exactly 20 bytes, with the offset
    // padded to ten digits, as the format's fixed-width table needs.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R";
    if (locked)
        pdf += " /Encrypt " + std::to_string(objects.size()) + " 0 R /ID [<" +
               std::string(32, 'C') + "> <" + std::string(32, 'C') + ">]";
    pdf += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}
