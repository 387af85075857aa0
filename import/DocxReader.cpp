#include "DocxReader.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

// Word writes its XML with these fixed prefixes (w: text, r: relationships,
// wp: and a: drawings, v: legacy pictures, mc: alternatives), so the element
// names are compared with their prefixes.

namespace {

const char* const kMainDocument = "word/document.xml";
// Far more than a pool with its figures unpacks to; a bigger archive is refused
// before it fills the memory.
const wxFileOffset kLargestContent = 256 * 1024 * 1024;

std::string ToUtf8(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

bool Is(const wxXmlNode* node, const char* name) {
    return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == wxString::FromAscii(name);
}

std::string Attribute(const wxXmlNode* node, const char* name) {
    return ToUtf8(node->GetAttribute(wxString::FromAscii(name)));
}

const wxXmlNode* Child(const wxXmlNode* node, const char* name) {
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (Is(child, name))
            return child;
    return nullptr;
}

const wxXmlNode* Descendant(const wxXmlNode* node, const char* name) {
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (Is(child, name))
            return child;
        if (const wxXmlNode* found = Descendant(child, name))
            return found;
    }
    return nullptr;
}

std::unique_ptr<wxXmlDocument> ParseXml(const std::string& bytes, const std::string& name) {
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    auto xml = std::make_unique<wxXmlDocument>();
    // Spaces between words often stand alone in a run of their own.
    if (!xml->Load(stream, wxString::FromAscii("UTF-8"), wxXMLDOC_KEEP_WHITESPACE_NODES) ||
        !xml->GetRoot())
        throw std::runtime_error("damaged document: " + name + " is not valid XML");
    return xml;
}

// A part name relative to the part whose relationships named it.
std::string ResolveTarget(const std::string& base_folder, const std::string& target) {
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    std::string folder = base_folder;
    std::string rest = target;
    while (rest.compare(0, 3, "../") == 0) {
        const std::size_t slash = folder.find_last_of('/', folder.size() - 2);
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
        rest = rest.substr(3);
    }
    return folder + rest;
}

std::string FolderOf(const std::string& part_name) {
    const std::size_t slash = part_name.rfind('/');
    return slash == std::string::npos ? std::string() : part_name.substr(0, slash + 1);
}

// Characters of the Symbol font that electronics text uses, by their code there.
std::string SymbolCharacter(unsigned code) {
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

PoolDocument DocxReader::ReadDocument(const std::string& bytes) {
    // The toolkit logs what it finds wrong in an archive; the one-line error
    // thrown below says it instead.
    wxLogNull quiet;
    ReadArchive(bytes);

    // The main document is the one the package relationships name.
    std::string main_name = kMainDocument;
    if (parts.count("_rels/.rels")) {
        const std::unique_ptr<wxXmlDocument> rels = ParseXml(parts["_rels/.rels"], "_rels/.rels");
        for (const wxXmlNode* rel = rels->GetRoot()->GetChildren(); rel; rel = rel->GetNext()) {
            const std::string type = Attribute(rel, "Type");
            if (Is(rel, "Relationship") && type.size() > 15 &&
                type.compare(type.size() - 15, 15, "/officeDocument") == 0)
                main_name = ResolveTarget("", Attribute(rel, "Target"));
        }
    }
    if (!parts.count(main_name))
        throw std::runtime_error("not a Word document: the archive has no " + main_name);

    images = ReadRelationships(main_name);
    const std::unique_ptr<wxXmlDocument> xml = ParseXml(parts[main_name], main_name);
    const wxXmlNode* body = Child(xml->GetRoot(), "w:body");
    if (!Is(xml->GetRoot(), "w:document") || !body)
        throw std::runtime_error("not a Word document: " + main_name + " has no body");
    ReadBlock(body);
    return std::move(document);
}

void DocxReader::ReadArchive(const std::string& bytes) {
    wxMemoryInputStream memory(bytes.data(), bytes.size());
    wxZipInputStream zip(memory);
    std::unique_ptr<wxZipEntry> entry;
    wxFileOffset total = 0;
    while (entry.reset(zip.GetNextEntry()), entry) {
        total += entry->GetSize();
        if (entry->GetSize() < 0 || total > kLargestContent)
            throw std::runtime_error("too large to be a question pool");
        wxMemoryOutputStream content;
        zip.Read(content);
        if (zip.GetLastError() != wxSTREAM_EOF)
            throw std::runtime_error("damaged document: cannot unpack " +
                                     ToUtf8(entry->GetName(wxPATH_UNIX)));
        std::string& part = parts[ToUtf8(entry->GetName(wxPATH_UNIX))];
        part.resize(content.GetSize());
        content.CopyTo(&part[0], part.size());
    }
    if (zip.GetLastError() != wxSTREAM_EOF)
        throw std::runtime_error("damaged document: the zip archive cannot be read");
}

std::map<std::string, std::string>
DocxReader::ReadRelationships(const std::string& part_name) const {
    std::map<std::string, std::string> targets;
    const std::string folder = FolderOf(part_name);
    const std::string rels_name = folder + "_rels/" + part_name.substr(folder.size()) + ".rels";
    if (!parts.count(rels_name))
        return targets;
    const std::unique_ptr<wxXmlDocument> rels = ParseXml(parts.at(rels_name), rels_name);
    for (const wxXmlNode* rel = rels->GetRoot()->GetChildren(); rel; rel = rel->GetNext()) {
        // Pictures linked to files outside the document are not in it.
        if (Is(rel, "Relationship") && Attribute(rel, "TargetMode") != "External")
            targets[Attribute(rel, "Id")] = ResolveTarget(folder, Attribute(rel, "Target"));
    }
    return targets;
}

// Tables, content controls and the like hold paragraphs; only their text counts.
void DocxReader::ReadBlock(const wxXmlNode* node) {
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || Is(child, "w:sectPr") || Is(child, "w:del"))
            continue;
        if (Is(child, "w:p"))
            ReadParagraph(child);
        else
            ReadBlock(child);
    }
}

void DocxReader::ReadParagraph(const wxXmlNode* paragraph) {
    ReadInline(paragraph);
    EndLine();
}

// Runs may sit inside hyperlinks, insertions, fields and smart tags.
void DocxReader::ReadInline(const wxXmlNode* node) {
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (Is(child, "w:r"))
            ReadRun(child);
        else if (Is(child, "mc:AlternateContent"))
            ReadInline(Child(child, "mc:Choice") ? Child(child, "mc:Choice") : child);
        else if (!Is(child, "w:pPr") && !Is(child, "w:del") && !Is(child, "w:moveFrom"))
            ReadInline(child);
    }
}

void DocxReader::ReadRun(const wxXmlNode* run) {
    std::string alignment;
    if (const wxXmlNode* properties = Child(run, "w:rPr"))
        if (const wxXmlNode* vertical = Child(properties, "w:vertAlign"))
            alignment = Attribute(vertical, "w:val");

    for (const wxXmlNode* item = run->GetChildren(); item; item = item->GetNext()) {
        if (Is(item, "w:t")) {
            line += ShiftDigits(ToUtf8(item->GetNodeContent()), alignment);
        } else if (Is(item, "w:tab")) {
            line += '\t';
        } else if (Is(item, "w:br")) {
            const std::string type = Attribute(item, "w:type");
            if (type != "page" && type != "column")
                EndLine();
        } else if (Is(item, "w:cr")) {
            EndLine();
        } else if (Is(item, "w:noBreakHyphen")) {
            line += '-';
        } else if (Is(item, "w:sym")) {
            line += SymbolCharacter(std::strtoul(Attribute(item, "w:char").c_str(), nullptr, 16));
        } else if (Is(item, "w:drawing") || Is(item, "w:pict") || Is(item, "w:object")) {
            ReadPictures(item);
        } else if (Is(item, "mc:AlternateContent")) {
            // The choice and its fallback show the same picture; take one.
            const wxXmlNode* choice = Child(item, "mc:Choice");
            if (choice)
                ReadPictures(choice);
        }
    }
}

void DocxReader::ReadPictures(const wxXmlNode* drawing) {
    std::string description;
    if (const wxXmlNode* properties = Descendant(drawing, "wp:docPr")) {
        description = Attribute(properties, "descr");
        if (description.empty())
            description = Attribute(properties, "title");
    }
    if (const wxXmlNode* blip = Descendant(drawing, "a:blip"))
        AddPicture(Attribute(blip, "r:embed"), description);
    else if (const wxXmlNode* image = Descendant(drawing, "v:imagedata"))
        AddPicture(Attribute(image, "r:id"), description);
}

void DocxReader::AddPicture(const std::string& relationship, const std::string& description) {
    const auto target = images.find(relationship);
    if (target == images.end() || !parts.count(target->second))
        return;
    PoolDocument::Picture picture;
    picture.line = document.lines.size();
    picture.description = description;
    picture.name = target->second;
    picture.data = parts.at(target->second);
    document.pictures.push_back(std::move(picture));
}

void DocxReader::EndLine() {
    document.lines.push_back(line);
    line.clear();
}
