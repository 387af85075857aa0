/*
 * Reads a Word .docx package held in memory into a PoolDocument of plain text lines and the
 * pictures placed among them. ReadDocument finds the main part through the package relationships,
 * maps that part's relationship ids to part names, then streams its XML through XmlStream
 * callbacks. StartElement and ChildMode keep a stack of frames whose mode says what each open
 * element means, and EndElement closes lines, texts and pictures. StartPicture, NotePicturePart
 * and AddPicture collect one picture at a time. Limits on part sizes, line count and total picture
 * bytes turn oversized input into one-line runtime errors.
 */
#include "DocxReader.h"

#include "XmlStream.h"
#include "ZipArchive.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

// Word writes its XML with these fixed prefixes (w: text, r: relationships,
// wp: and a: drawings, v: legacy pictures, mc: alternatives), so the element
// names are compared with their prefixes.

const std::size_t DocxReader::kLargestXml = 64u << 20;
// Shifts by 20 give mebibytes: 16 MiB for a relationships part, 32 for one picture and 128 for all
// pictures together, beside 64 for the document XML.
const std::size_t DocxReader::kLargestRelationships = 16u << 20;
const std::size_t DocxReader::kLargestPicture = 32u << 20;
const std::size_t DocxReader::kLargestPictures = 128u << 20;

namespace {

// Used when the package relationships name no main document.
const char* const kMainDocument = "word/document.xml";

// A part name relative to the part whose relationships named it.
std::string ResolveTarget(const std::string& base_folder, const std::string& target) {
    // A leading slash means the name is from the package root.
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    std::string folder = base_folder;
    std::string rest = target;
    // Each "../" drops the last folder: base "word/sub/" with "../x.png" gives "word/x.png", and
    // base "word/" with "../media/a.png" gives "media/a.png".
    while (rest.compare(0, 3, "../") == 0) {
        const std::size_t slash = folder.find_last_of('/', folder.size() - 2);
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
        rest = rest.substr(3);
    }
    return folder + rest;
}

std::string FolderOf(const std::string& part_name) {
    // The folder keeps its trailing slash: "word/document.xml" gives "word/", and a name without a
    // slash gives an empty folder.
    const std::size_t slash = part_name.rfind('/');
    return slash == std::string::npos ? std::string() : part_name.substr(0, slash + 1);
}

struct Relationship {
    std::string id, type, target, target_mode;
};

// The relationships a .rels part lists, in their order.
std::vector<Relationship> ReadRelationshipList(const ZipArchive& archive, const std::string& name) {
    std::vector<Relationship> list;
    // Depth counts open elements, so only Relationship elements directly under the root are taken;
    // deeper ones are ignored.
    int depth = 0;
    XmlStream xml(
        name,
        [&](const char* element, XmlStream::Attributes attributes) {
            if (++depth == 2 && std::strcmp(element, "Relationship") == 0)
                list.push_back({XmlStream::Attribute(attributes, "Id"),
                                XmlStream::Attribute(attributes, "Type"),
                                XmlStream::Attribute(attributes, "Target"),
                                XmlStream::Attribute(attributes, "TargetMode")});
        },
        [&](const char*) { --depth; }, [](const char*, std::size_t) {});
    // The part is fed to the parser in chunks as the archive reads it, and Finish must follow the
    // last chunk.
    archive.Read(name, DocxReader::kLargestRelationships,
                 [&xml](const char* data, std::size_t size) { xml.Feed(data, size); });
    xml.Finish();
    return list;
}

// Characters of the Symbol font that electronics text uses, by their code there.
std::string SymbolCharacter(unsigned code) {
    // Only the low byte counts, so a code of 0xF0B4 maps as 0xB4; unknown codes become "?".
    switch (code & 0xFF) {
    case 0xB4:
        return "\u00D7"; // multiplication sign
    case 0xB1:
        return "\u00B1";
    case 0xB0:
        return "\u00B0";
    case 0xB8:
        return "\u00F7";
    case 0xA3:
        return "\u2264";
    case 0xB3:
        return "\u2265";
    case 0xBB:
        return "\u2248";
    case 0xD6:
        return "\u221A";
    case 0x57:
        return "\u03A9"; // ohm
    case 0x6D:
        return "\u03BC"; // micro
    case 0x70:
        return "\u03C0";
    case 0x6C:
        return "\u03BB";
    case 0x44:
        return "\u0394";
    default:
        return "?";
    }
}

// Digits raised or lowered in Word lose their meaning in plain text ("I2" for
// I squared); the Unicode superscript and subscript digits keep it.
std::string ShiftDigits(const std::string& text, const std::string& alignment) {
    static const char* const superscript[] = {"\u2070", "\u00B9", "\u00B2", "\u00B3", "\u2074",
                                              "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
    static const char* const subscript[] = {"\u2080", "\u2081", "\u2082", "\u2083", "\u2084",
                                            "\u2085", "\u2086", "\u2087", "\u2088", "\u2089"};
    // Only runs whose whole text is digits are shifted: "2" in a superscript run becomes "²",
    // while "x2" is left as it is.
    if (alignment != "superscript" && alignment != "subscript")
        return text;
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return text;
    const char* const* digits = alignment == "superscript" ? superscript : subscript;
    std::string shifted;
    for (char c : text)
        shifted += digits[c - '0'];
    return shifted;
}

} // namespace

// The archive pointer is set for AddPicture and points at this local zip, so it is only valid
// during this call.
PoolDocument DocxReader::ReadDocument(const std::string& bytes) {
    const ZipArchive zip(bytes);
    archive = &zip;

    // The main document is the one the package relationships name.
    std::string main_name = kMainDocument;
    if (zip.Has("_rels/.rels")) {
        for (const Relationship& rel : ReadRelationshipList(zip, "_rels/.rels")) {
            const std::string& type = rel.type;
            // The relationship type must end in "/officeDocument"; if several do, the last one
            // wins.
            if (type.size() > 15 && type.compare(type.size() - 15, 15, "/officeDocument") == 0)
                main_name = ResolveTarget("", rel.target);
        }
    }
    if (!zip.Has(main_name))
        throw std::runtime_error("not a Word document: the archive has no " + main_name);

    // Maps relationship ids of the main part to part names, which AddPicture looks pictures up in.
    images = ReadRelationships(zip, main_name);
    XmlStream xml(
        main_name,
        [this](const char* name, XmlStream::Attributes attributes) {
            StartElement(name, attributes);
        },
        [this](const char*) { EndElement(); },
        [this](const char* data, std::size_t size) {
            // Character data is kept only inside a w:t element, whose start clears the text.
            if (!open.empty() && open.back().mode == Mode::kText)
                text.append(data, size);
        });
    zip.Read(main_name, kLargestXml,
             [&xml](const char* data, std::size_t size) { xml.Feed(data, size); });
    xml.Finish();
    // The root must be w:document and a w:body must have been met under it.
    if (!root_is_document || !body_seen)
        throw std::runtime_error("not a Word document: " + main_name + " has no body");
    archive = nullptr;
    return std::move(document);
}

std::map<std::string, std::string>
DocxReader::ReadRelationships(const ZipArchive& zip, const std::string& part_name) const {
    std::map<std::string, std::string> targets;
    const std::string folder = FolderOf(part_name);
    // The relationships of "word/document.xml" are in "word/_rels/document.xml.rels"; a part
    // without such a part has no targets.
    const std::string rels_name = folder + "_rels/" + part_name.substr(folder.size()) + ".rels";
    if (!zip.Has(rels_name))
        return targets;
    // External targets are left out, so a picture linked to an outside file finds no part and is
    // dropped.
    for (const Relationship& rel : ReadRelationshipList(zip, rels_name)) {
        // Pictures linked to files outside the document are not in it.
        if (rel.target_mode != "External")
            targets[rel.id] = ResolveTarget(folder, rel.target);
    }
    return targets;
}

void DocxReader::StartElement(const char* element, const char** attributes) {
    const std::string name = element;
    // The root frame decides everything below it: any root other than w:document makes every
    // element skipped, and the missing body then throws.
    if (open.empty()) {
        root_is_document = name == "w:document";
        open.push_back({root_is_document ? Mode::kDocument : Mode::kSkip});
        return;
    }
    // ChildMode may mark the parent frame (choice_seen), so it takes the frame by reference.
    const Mode mode = ChildMode(open.back(), name, attributes);
    open.push_back({mode});
}

// What a child element means where it stands, and what its start does.
DocxReader::Mode DocxReader::ChildMode(Frame& parent, const std::string& name,
                                       const char** attributes) {
    switch (parent.mode) {
    case Mode::kDocument:
        // Only the first w:body is read.
        if (name != "w:body" || body_seen)
            return Mode::kSkip;
        body_seen = true;
        return Mode::kBlock;
    // Tables, content controls and the like hold paragraphs; only their text counts.
    case Mode::kBlock:
        // Section properties and deleted blocks are skipped, so their text never reaches a line.
        if (name == "w:sectPr" || name == "w:del")
            return Mode::kSkip;
        return name == "w:p" ? Mode::kParagraph : Mode::kBlock;
    // Runs may sit inside hyperlinks, insertions, fields and smart tags.
    case Mode::kParagraph:
    case Mode::kInline:
        // Each run starts with no alignment and no properties seen, so a superscript does not
        // carry over into the next run.
        if (name == "w:r") {
            alignment.clear();
            run_properties_seen = alignment_seen = false;
            return Mode::kRun;
        }
        if (name == "mc:AlternateContent")
            return Mode::kInlineAlternate;
        // Paragraph properties, deleted text and moved-from text add nothing to the line.
        if (name == "w:pPr" || name == "w:del" || name == "w:moveFrom")
            return Mode::kSkip;
        return Mode::kInline;
    case Mode::kInlineAlternate:
        // The first choice alone, or everything when there is no choice.
        if (parent.choice_seen)
            return Mode::kSkip;
        // Children up to the first mc:Choice, and the Choice itself, are judged as inline content
        // through a temporary frame; after it every sibling, such as mc:Fallback, is skipped.
        if (name == "mc:Choice")
            parent.choice_seen = true;
        {
            Frame inline_frame{Mode::kInline};
            return ChildMode(inline_frame, name, attributes);
        }
    case Mode::kRun:
        // Only the first w:rPr of a run is read; later ones are skipped.
        if (name == "w:rPr") {
            const bool first = !run_properties_seen;
            run_properties_seen = true;
            return first ? Mode::kRunProperties : Mode::kSkip;
        }
        // A new w:t replaces any earlier text; EndElement appends it to the line.
        if (name == "w:t") {
            text.clear();
            return Mode::kText;
        }
        if (name == "w:tab") {
            line += '\t';
        } else if (name == "w:br") {
            // Page and column breaks do not end a line; any other break, with or without a type,
            // does.
            const std::string type = XmlStream::Attribute(attributes, "w:type");
            if (type != "page" && type != "column")
                EndLine();
        } else if (name == "w:cr") {
            EndLine();
        } else if (name == "w:noBreakHyphen") {
            line += '-';
        } else if (name == "w:sym") {
            // w:char holds a hexadecimal code, parsed with base 16.
            line += SymbolCharacter(
                std::strtoul(XmlStream::Attribute(attributes, "w:char").c_str(), nullptr, 16));
        } else if (name == "w:drawing" || name == "w:pict" || name == "w:object") {
            // StartPicture runs before the picture frame is pushed, so it records the stack size
            // the picture's own end will return to.
            StartPicture();
            return Mode::kPicture;
        } else if (name == "mc:AlternateContent") {
            return Mode::kRunAlternate;
        }
        // Every other child of a run, including tabs, breaks and symbols once handled, gets a
        // skipped frame.
        return Mode::kSkip;
    case Mode::kRunProperties:
        // Only the first w:vertAlign of the run properties sets the alignment.
        if (name == "w:vertAlign" && !alignment_seen) {
            alignment_seen = true;
            alignment = XmlStream::Attribute(attributes, "w:val");
        }
        return Mode::kSkip;
    case Mode::kRunAlternate:
        // The choice and its fallback show the same picture; take one.
        if (name != "mc:Choice" || parent.choice_seen)
            return Mode::kSkip;
        // The first mc:Choice is taken as the picture; the Fallback after it is skipped.
        parent.choice_seen = true;
        StartPicture();
        return Mode::kPicture;
    case Mode::kPicture:
        // Every descendant stays in picture mode, so the picture's parts are noted at any depth.
        NotePicturePart(name, attributes);
        return Mode::kPicture;
    case Mode::kText:
    case Mode::kSkip:
        return Mode::kSkip;
    }
    return Mode::kSkip;
}

void DocxReader::EndElement() {
    // The frame is popped first, so for a picture the stack size now equals picture_depth only
    // when the outermost picture element closes, not its nested children.
    const Mode mode = open.back().mode;
    open.pop_back();
    if (mode == Mode::kParagraph)
        EndLine();
    else if (mode == Mode::kText)
        line += ShiftDigits(text, alignment);
    else if (mode == Mode::kPicture && open.size() == picture_depth)
        AddPicture();
}

void DocxReader::StartPicture() {
    // Resets what NotePicturePart gathers, so nothing from an earlier picture carries over.
    picture_depth = open.size();
    picture_properties_seen = picture_blip_seen = picture_imagedata_seen = false;
    picture_description.clear();
    picture_blip.clear();
    picture_imagedata.clear();
}

// The first picture properties, with its alternative text, and the first
// reference to the picture's part, in either form.
void DocxReader::NotePicturePart(const std::string& name, const char** attributes) {
    // The description falls back to the title when descr is empty.
    if (name == "wp:docPr" && !picture_properties_seen) {
        picture_properties_seen = true;
        picture_description = XmlStream::Attribute(attributes, "descr");
        if (picture_description.empty())
            picture_description = XmlStream::Attribute(attributes, "title");
    } else if (name == "a:blip" && !picture_blip_seen) {
        picture_blip_seen = true;
        picture_blip = XmlStream::Attribute(attributes, "r:embed");
    } else if (name == "v:imagedata" && !picture_imagedata_seen) {
        picture_imagedata_seen = true;
        picture_imagedata = XmlStream::Attribute(attributes, "r:id");
    }
}

void DocxReader::AddPicture() {
    if (!picture_blip_seen && !picture_imagedata_seen)
        return;
    // An a:blip reference is preferred over v:imagedata; a picture with neither, an unknown id or
    // an absent part is dropped without error.
    const auto target = images.find(picture_blip_seen ? picture_blip : picture_imagedata);
    if (target == images.end() || !archive->Has(target->second))
        return;
    PoolDocument::Picture picture;
    // The picture belongs to the line still being built, whose index is the count of lines already
    // ended.
    picture.line = document.lines.size();
    picture.description = picture_description;
    picture.name = target->second;
    picture.data = archive->Read(target->second, kLargestPicture);
    // One picture shown again and again is kept again and again.
    picture_bytes += picture.data.size();
    if (picture_bytes > kLargestPictures)
        throw std::runtime_error(
            "too large to be a question pool: its pictures come to more than " +
            std::to_string(kLargestPictures >> 20) + " MB");
    document.pictures.push_back(std::move(picture));
}

void DocxReader::EndLine() {
    // Throws on the line that would pass kMostLines, so a document never holds more than that many
    // lines.
    if (document.lines.size() >= PoolDocument::kMostLines)
        throw std::runtime_error("too large to be a question pool: more than " +
                                 std::to_string(PoolDocument::kMostLines) + " lines");
    document.lines.push_back(line);
    line.clear();
}
