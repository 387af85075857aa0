/*
 * Checks that DocxReader turns a Word document's bytes into a PoolDocument: one text line per
 * paragraph, pictures with the line they sit on and their alternative text, and a one-line
 * std::runtime_error for each damaged or oversized input. Each document is built with TestDocx, or
 * with MakeZip, MakeDeflatedZip and DocumentXml for raw parts, and is read by a new DocxReader, so
 * no test sees state left by another. Lines are compared as whole vectors, so an extra or missing
 * empty line fails as surely as wrong text.
 */
#include "DocxReader.h"
#include "TestDocx.h"

#include <gtest/gtest.h>

namespace {

// Builds the archive from the TestDocx and reads it with a reader made for this call alone.
PoolDocument Read(const TestDocx& docx) {
    return DocxReader().ReadDocument(docx.Bytes());
}

// Wraps markup in a w:r run and adds w:rPr only for non-empty properties; for example,
// WordRun(Text("2"), "<w:vertAlign w:val=\"superscript\"/>") puts the properties before the text
// inside the run.
std::string WordRun(const std::string& inner, const std::string& properties = std::string()) {
    return "<w:r>" + (properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>") + inner +
           "</w:r>";
}

// xml:space="preserve" keeps spaces at the ends of the text, as the lone " " run needs to become
// the space in "T1A01 (C)".
std::string Text(const std::string& text) {
    return "<w:t xml:space=\"preserve\">" + text + "</w:t>";
}

} // namespace

// What Word stores inside paragraphs, and the text line each one gives.
TEST(DocxReader, ParagraphsBecomeLines) {
    TestDocx docx;
    // Eleven body elements give twelve lines. The w:br splits its paragraph into "first" and
    // "second", the empty and page-break paragraphs each give an empty line, the tab stops in
    // w:pPr add no text, and the table gives its one paragraph's line.
    docx.Paragraph("SUBELEMENT T1 \xE2\x80\x93 RULES")
        .Xml("<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>" +
             WordRun(Text("T1A01")) + WordRun(Text(" ")) + WordRun(Text("(C)")) + "</w:p>")
        .Xml("<w:p/>")
        .Xml("<w:p>" + WordRun("<w:br w:type=\"page\"/>") + "</w:p>")
        .Xml("<w:p>" + WordRun(Text("Figure E7") + "<w:noBreakHyphen/>" + Text("3")) + "</w:p>")
        .Xml("<w:p>" +
             WordRun(Text("P = I ") + "<w:sym w:font=\"Symbol\" w:char=\"F0B4\"/>" + Text(" E")) +
             "</w:p>")
        .Xml("<w:p>" + WordRun(Text("C. P = I")) +
             WordRun(Text("2"), "<w:vertAlign w:val=\"superscript\"/>") + WordRun(Text(" x E")) +
             "</w:p>")
        .Xml("<w:p>" + WordRun(Text("first") + "<w:br/>" + Text("second")) + "</w:p>")
        .Xml("<w:p>" + WordRun(Text("a") + "<w:tab/>" + Text("b")) + "</w:p>")
        .Xml("<w:p><w:hyperlink r:id=\"x\">" + WordRun(Text("linked")) + "</w:hyperlink><w:del>" +
             WordRun("<w:delText>gone</w:delText>") + "</w:del><w:ins>" + WordRun(Text(" added")) +
             "</w:ins></w:p>")
        .Xml("<w:tbl><w:tr><w:tc><w:p>" + WordRun(Text("in a table")) +
             "</w:p></w:tc></w:tr></w:tbl>");

    const PoolDocument document = Read(docx);
    // The deleted run's w:delText is dropped and the inserted run is kept, so that paragraph reads
    // "linked added"; the inner w:tab becomes the tab in "a\tb".
    const std::vector<std::string> expected = {
        "SUBELEMENT T1 \xE2\x80\x93 RULES",
        "T1A01 (C)",
        "",
        "",                     // the page break's paragraph
        "Figure E7-3",          // no-break hyphen
        "P = I \xC3\x97 E",     // the Symbol font's multiplication sign
        "C. P = I\xC2\xB2 x E", // a raised 2 means squared
        "first",
        "second",
        "a\tb",
        "linked added",
        "in a table",
    };
    EXPECT_EQ(document.lines, expected);
    EXPECT_TRUE(document.pictures.empty());
}

TEST(DocxReader, PicturesInDocumentOrderWithTheirLine) {
    const std::string png = TestDocx::Image("png", 4, 3, 10);
    const std::string jpeg = TestDocx::Image("jpeg", 5, 2, 20);
    TestDocx docx;
    docx.Paragraph("before").Picture(png, "png", "T2").Paragraph("between").Picture(jpeg, "jpeg");
    // Word may wrap a picture in alternatives that show the same picture twice.
    docx.Xml("<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\">"
             "<w:drawing><wp:inline><wp:docPr id=\"9\" name=\"x\" title=\"T3\"/>"
             "<a:blip r:embed=\"rIdImage1\"/></wp:inline></w:drawing></mc:Choice><mc:Fallback>"
             "<w:pict><v:imagedata xmlns:v=\"urn:schemas-microsoft-com:vml\" r:id=\"rIdImage1\"/>"
             "</w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>");

    const PoolDocument document = Read(docx);
    // The count is three, not four: the Choice and the Fallback of the wrapped drawing both point
    // at rIdImage1 and count as one picture.
    ASSERT_EQ(document.pictures.size(), 3u);
    EXPECT_EQ(document.pictures[0].line, 1u);
    EXPECT_EQ(document.pictures[0].description, "T2");
    EXPECT_EQ(document.pictures[0].name, "word/media/image1.png");
    EXPECT_EQ(document.pictures[0].data, png);
    EXPECT_EQ(document.pictures[1].line, 3u);
    EXPECT_EQ(document.pictures[1].description, "");
    EXPECT_EQ(document.pictures[1].data, jpeg);
    EXPECT_EQ(document.pictures[2].description, "T3"); // the title when there is no description
    // rIdImage1 is the relation of the first picture added, so the wrapped drawing gives the PNG's
    // bytes again.
    EXPECT_EQ(document.pictures[2].data, png);
}

// Each way a document can be broken gives one line that says what is wrong.
TEST(DocxReader, BrokenDocumentsAreRefused) {
    const std::string good = TestDocx().Paragraph("SUBELEMENT T1").Bytes();
    std::string corrupted = good;
    // The text can be found in the raw bytes only while the test zip stores parts unpacked;
    // changing one letter keeps every size, so only the checksum can reveal it.
    const std::size_t body = corrupted.find("SUBELEMENT");
    ASSERT_NE(body, std::string::npos) << "the test zip should store its parts uncompressed";
    corrupted[body] = 'X'; // the stored checksum no longer matches
    const std::string xml_head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Hostile documents: each ends in its message, in bounded time and memory.
    std::string nested;
    // The 150000 opening tags are closed in order, so the XML is well formed but nests far deeper
    // than the 256 levels the message names.
    for (int i = 0; i < 150000; ++i)
        nested += "<w:tbl>";
    for (int i = 0; i < 150000; ++i)
        nested += "</w:tbl>";
    std::string empty_paragraphs;
    // The bound is inclusive, giving kMostLines + 1 paragraphs: one line more than a pool may
    // have.
    for (std::size_t i = 0; i <= PoolDocument::kMostLines; ++i)
        empty_paragraphs += "<w:p/>";
    // One text of kLargestXml spaces makes document.xml larger than the reader takes; its first 1
    // MiB serves the case whose directory declares only 1000 bytes.
    const std::string run_of_spaces =
        "<w:p><w:r><w:t>" + std::string(DocxReader::kLargestXml, ' ') + "</w:t></w:r></w:p>";

    // Each case gives its bytes and a part of the message it must raise. Both deflated parts must
    // be stopped while inflating, one declared far smaller and one far larger than the limit
    // allows. The entity case is refused for declaring a document type at all.
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "damaged document"},
        {"checksum", corrupted, "damaged document"},
        {"no document part", MakeZip({{"other.txt", "text"}}), "not a Word document"},
        {"not XML", MakeZip({{"word/document.xml", "<w:document><w:body>"}}), "not valid XML"},
        {"no body", MakeZip({{"word/document.xml", xml_head + "<w:document/>"}}),
         "not a Word document"},
        {"spreadsheet", MakeZip({{"xl/workbook.xml", xml_head + "<workbook/>"}}),
         "not a Word document"},
        {"150000 nested tables", MakeZip({{"word/document.xml", DocumentXml(nested)}}),
         "damaged document: word/document.xml nests its elements more than 256 deep"},
        {"zip bomb: unpacks to more than it declares",
         MakeDeflatedZip("word/document.xml", DocumentXml(run_of_spaces.substr(0, 1 << 20)), 1000),
         "damaged document: cannot unpack word/document.xml"},
        {"huge part", MakeDeflatedZip("word/document.xml", DocumentXml(run_of_spaces), 0xFFFFFFFE),
         "too large to be a question pool: word/document.xml unpacks to more than 64 MB"},
        {"a million empty paragraphs",
         MakeZip({{"word/document.xml", DocumentXml(empty_paragraphs)}}),
         "too large to be a question pool: more than 1000000 lines"},
        {"entities",
         MakeZip(
             {{"word/document.xml", xml_head + "<!DOCTYPE w:document [<!ENTITY a \"aaaaaaaa\">]>" +
                                        "<w:document><w:body><w:p><w:r><w:t>&a;</w:t></w:r></w:p>"
                                        "</w:body></w:document>"}}),
         "damaged document: word/document.xml declares a document type"},
        {"not a zip archive", "PK\x03\x04 and nothing more", "damaged document"},
    };
    // Every case must throw std::runtime_error; being accepted is recorded as a failure.
    for (const auto& c : cases) {
        try {
            DocxReader().ReadDocument(c.bytes);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << c.what;
        }
    }
}

// A run of megabytes is one line, read in linear time; tables nested as deep
// as real documents nest them are read.
TEST(DocxReader, LongRunsAndDeepTables) {
    std::string long_text;
    // 2133333 repeats of "ab " make 6399999 bytes in one run, which must come back as one line of
    // exactly that size.
    for (int i = 0; i < 6400000 / 3; ++i)
        long_text += "ab ";
    std::string tables;
    // 80 levels of tbl, tr and tc make 240 nested elements; with document, body, paragraph, run
    // and text that is 245, under the 256 of the nesting message.
    for (int i = 0; i < 80; ++i)
        tables += "<w:tbl><w:tr><w:tc>";
    tables += "<w:p>" + WordRun(Text("deep")) + "</w:p>";
    for (int i = 0; i < 80; ++i)
        tables += "</w:tc></w:tr></w:tbl>";
    TestDocx docx;
    docx.Xml("<w:p>" + WordRun(Text(long_text)) + "</w:p>").Xml(tables);
    const PoolDocument document = Read(docx);
    ASSERT_EQ(document.lines.size(), 2u);
    EXPECT_EQ(document.lines[0].size(), long_text.size());
    // EXPECT_TRUE of == keeps a failure from printing megabytes of text, while the size check
    // before it shows a readable difference.
    EXPECT_TRUE(document.lines[0] == long_text);
    EXPECT_EQ(document.lines[1], "deep");
}
