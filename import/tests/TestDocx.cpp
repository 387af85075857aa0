/*
 * Builds binary test inputs in memory: minimal DOCX packages, images drawn with wxWidgets, and
 * hand-assembled GIF, JPEG and zip bytes. A TestDocx collects body XML through chained calls, and
 * Picture records each image in media. Bytes() then packs the body and media into a stored zip
 * with the relationship files that tie them together. The free functions MakeZip, DocumentXml and
 * MakeDeflatedZip let tests assemble packages part by part, including ones whose stated sizes
 * differ from their content.
 */
#include "TestDocx.h"

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <zlib.h>

#include <algorithm>

namespace {

// Only '&', '<' and '>' are replaced, each by its XML entity; all other characters, quotes among
// them, pass through unchanged.
std::string Escape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

const char* const kNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

} // namespace

TestDocx& TestDocx::Paragraph(const std::string& text) {
    // xml:space="preserve" keeps the text's leading and trailing spaces in the run.
    return Xml("<w:p><w:r><w:t xml:space=\"preserve\">" + Escape(text) + "</w:t></w:r></w:p>");
}

TestDocx& TestDocx::Paragraphs(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        Paragraph(line);
    return *this;
}

TestDocx& TestDocx::Xml(const std::string& xml) {
    body += xml;
    return *this;
}

TestDocx& TestDocx::Picture(const std::string& image, const std::string& extension,
                            const std::string& description) {
    // Pictures are numbered from 1 in the order they are added. Bytes() uses the same number i + 1
    // for the relationship id "rIdImage" + number, so the blip's r:embed and the relationship
    // match.
    const std::string number = std::to_string(media.size() + 1);
    media.emplace_back("media/image" + number + "." + extension, image);
    return Xml("<w:p><w:r><w:drawing><wp:inline><wp:docPr id=\"" + number + "\" name=\"Picture " +
               number + "\" descr=\"" + Escape(description) +
               "\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdImage" +
               number +
               "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline>"
               "</w:drawing></w:r></w:p>");
}

// The media targets are relative to word/, which is why each image is stored under "word/" + its
// media path.
std::string TestDocx::Bytes() const {
    std::string relationships;
    for (std::size_t i = 0; i < media.size(); ++i)
        relationships += "<Relationship Id=\"rIdImage" + std::to_string(i + 1) +
                         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships/image\" Target=\"" +
                         media[i].first + "\"/>";
    const std::string rels_head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // The content types part is an empty Types element.
    std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels",
         rels_head +
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
             "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {"word/document.xml", DocumentXml(body)},
        {"word/_rels/document.xml.rels", rels_head + relationships + "</Relationships>"},
    };
    for (const auto& image : media)
        parts.emplace_back("word/" + image.first, image.second);
    return MakeZip(parts);
}

std::string TestDocx::Image(const char* type, int width, int height, unsigned char red) {
    // Every pixel gets the same colour, with only red chosen by the caller; type "png" selects PNG
    // and any other value JPEG.
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), red, 40, 200);
    wxMemoryOutputStream out;
    image.SaveFile(out, std::string(type) == "png" ? wxBITMAP_TYPE_PNG : wxBITMAP_TYPE_JPEG);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

namespace {

// The LZW data of a GIF frame whose pixels are all colour 0, with code size
// 2: runs of ever longer length, and a clear code whenever the table fills.
std::string BlankFrameData(long long pixels) {
    // With code size 2, clear is 4 and end is 5, so the first free table code is 6 and codes start
    // 3 bits wide.
    const unsigned clear = 4, end = 5;
    std::string data;
    unsigned long long bits = 0;
    int count = 0;
    // Codes are packed least significant bit first; whole bytes leave as soon as 8 bits are
    // pending, and the rest waits in bits.
    const auto put = [&](unsigned code, int width) {
        bits |= static_cast<unsigned long long>(code) << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8)
            data += static_cast<char>(bits & 0xFF);
    };
    int width = 3;
    unsigned next_code = end + 1;
    long long longest = 1;
    put(clear, width);
    // For 4 pixels the codes are clear, 0 for one pixel, 6 for a run of two, 0 for the one pixel
    // left, then end. That is because longest grows by one each time a full-length run is written.
    for (long long done = 0; done < pixels;) {
        const long long run = std::min(longest, pixels - done);
        // Runs of 2 and more got the codes from end + 1 on, in turn.
        put(run == 1 ? 0 : static_cast<unsigned>(next_code - longest + run - 1), width);
        done += run;
        if (done == pixels)
            break;
        // Each code written adds one table entry, so next_code moves on, and the width grows once
        // next_code passes 2 to the power of the width, up to the 12-bit limit.
        longest += run == longest;
        if (++next_code > 1u << width && width < 12)
            ++width;
        // When the table is full, a clear code resets the width, the next code and the run length
        // to their starting values.
        if (next_code == 4095) {
            put(clear, width);
            width = 3;
            next_code = end + 1;
            longest = 1;
        }
    }
    put(end, width);
    // Flushes the last bits that did not fill a byte.
    if (count > 0)
        data += static_cast<char>(bits & 0xFF);
    std::string blocks = "\x02"; // the code size
    // The data is cut into sub-blocks of at most 255 bytes, each preceded by its length; the
    // closing zero byte ends the list.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        blocks += static_cast<char>(block.size()) + block;
    }
    return blocks + '\0';
}

void PutBigEndian16(std::string& out, unsigned value) {
    out += static_cast<char>(value >> 8 & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

} // namespace

// GIF numbers are little-endian, so put16 writes the low byte first.
std::string TestDocx::AnimatedGif(int width, int height, int frames) {
    std::string gif = "GIF89a";
    const auto put16 = [&gif](unsigned value) {
        gif += static_cast<char>(value & 0xFF);
        gif += static_cast<char>(value >> 8 & 0xFF);
    };
    put16(static_cast<unsigned>(width));
    put16(static_cast<unsigned>(height));
    gif += std::string("\x91\0\0", 3); // a global table of four colours
    gif += std::string("\0\0\0\xFF\xFF\xFF\xFF\0\0\0\0\xFF", 12);
    gif += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19); // loop for ever
    // width * height is computed in long long so large sizes do not overflow int. The data is
    // built once and repeated for every frame, and it is not built at all when frames is 0.
    const std::string frame =
        frames > 0 ? BlankFrameData(static_cast<long long>(width) * height) : std::string();
    for (int i = 0; i < frames; ++i) {
        gif += std::string("\x21\xF9\x04\0\x0A\0\0\0", 8); // a tenth of a second each
        gif += std::string("\x2C\0\0\0\0", 5);
        put16(static_cast<unsigned>(width));
        put16(static_cast<unsigned>(height));
        gif += std::string("\0", 1) + frame;
    }
    return gif + "\x3B";
}

std::string TestDocx::ProgressiveJpeg(int width, int height, int scans) {
    // A segment's length counts its two length bytes as well as the data, hence the + 2.
    const auto segment = [](unsigned marker, const std::string& data) {
        std::string out = "\xFF";
        out += static_cast<char>(marker);
        PutBigEndian16(out, static_cast<unsigned>(data.size() + 2));
        return out + data;
    };
    std::string frame = std::string("\x08", 1);
    PutBigEndian16(frame, static_cast<unsigned>(height));
    PutBigEndian16(frame, static_cast<unsigned>(width));
    frame += std::string("\x01\x01\x11\x00", 4); // one grey component
    // One code of one bit in each table: DC difference 0, AC end of block.
    const std::string one_code = std::string("\x01", 1) + std::string(16, '\0');
    // The quantisation table holds 64 entries of 1.
    std::string jpeg = "\xFF\xD8" + segment(0xDB, std::string(1, '\0') + std::string(64, '\x01')) +
                       segment(0xC2, frame) +
                       segment(0xC4, std::string(1, '\0') + one_code + "\x10" + one_code);
    // scans counts the DC scan too, so scans of 1 gives no AC scan.
    jpeg += segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6)); // the DC scan
    for (int i = 1; i < scans; ++i)
        jpeg += segment(0xDA, std::string("\x01\x01\x00\x01\x3F\x00", 6)); // AC scans
    return jpeg + "\xFF\xD9";
}

std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& parts) {
    // The inner scope lets the zip stream finish and be destroyed before memory's size is read and
    // its bytes copied.
    wxMemoryOutputStream memory;
    {
        // Stored, not compressed, so that tests can find and damage the parts.
        wxZipOutputStream zip(memory, 0);
        for (const auto& part : parts) {
            zip.PutNextEntry(wxString::FromUTF8(part.first));
            zip.Write(part.second.data(), part.second.size());
        }
        zip.Close();
    }
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

std::string DocumentXml(const std::string& body) {
    // The body is put in as given, unescaped, and an empty sectPr closes it.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document " +
           std::string(kNamespaces) + "><w:body>" + body + "<w:sectPr/></w:body></w:document>";
}

namespace {

// Zip numbers are little-endian: the low byte comes first.
void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

std::string MakeDeflatedZip(const std::string& name, const std::string& content,
                            std::uint32_t declared_size) {
    // Raw deflate, as zip stores it.
    z_stream stream{};
    // Negative window bits select raw deflate without a zlib header or trailer.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the buffer so that one deflate call with Z_FINISH can compress all of
    // content.
    std::string packed(deflateBound(&stream, content.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(&packed[0]);
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    // The CRC is taken over the uncompressed content.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(
        0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));

    std::string zip;
    // Writes the fields the local and central headers share. The uncompressed size written is
    // declared_size rather than content.size(), so a caller can make the two disagree.
    const auto header = [&](bool central) {
        Put16(zip, 20); // version needed
        Put16(zip, 0);  // flags
        Put16(zip, 8);  // deflated
        Put32(zip, 0);  // time and date
        Put32(zip, crc);
        Put32(zip, static_cast<std::uint32_t>(packed.size()));
        Put32(zip, declared_size);
        Put16(zip, static_cast<unsigned>(name.size()));
        Put16(zip, 0); // extra
        if (central) {
            Put16(zip, 0); // comment
            Put16(zip, 0); // disk
            Put16(zip, 0); // internal attributes
            Put32(zip, 0); // external attributes
            // The local header starts the archive, at offset 0.
            Put32(zip, 0); // offset of the local header
        }
        zip += name;
    };
    Put32(zip, 0x04034b50);
    header(false);
    zip += packed;
    // The central directory starts right after the packed data, and the end record stores this
    // offset.
    const std::size_t directory = zip.size();
    Put32(zip, 0x02014b50);
    Put16(zip, 20); // made by
    header(true);
    const std::size_t directory_size = zip.size() - directory;
    Put32(zip, 0x06054b50);
    // One 32-bit zero fills the two 16-bit disk number fields; then 1 entry on this disk and 1
    // entry in all.
    Put32(zip, 0); // disks
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, static_cast<std::uint32_t>(directory_size));
    Put32(zip, static_cast<std::uint32_t>(directory));
    Put16(zip, 0); // comment
    return zip;
}
