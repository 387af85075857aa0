#include "PoolDocument.h"

#include "DocxReader.h"
#include "GuardedFile.h"
#include "PdfReader.h"

#include <wx/strconv.h>
#include <wx/string.h>

#include <stdexcept>

namespace {

bool StartsWith(const std::string& bytes, const char* prefix, std::size_t length) {
    return bytes.size() >= length && bytes.compare(0, length, prefix, length) == 0;
}

std::string ToUtf8(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

std::string DecodeText(const std::string& bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF", 3))
        return DecodeText(bytes.substr(3));
    if (StartsWith(bytes, "\xFF\xFE", 2) || StartsWith(bytes, "\xFE\xFF", 2)) {
        wxMBConvUTF16LE little_endian;
        wxMBConvUTF16BE big_endian;
        const wxMBConv& utf16 = bytes[0] == '\xFF' ? static_cast<const wxMBConv&>(little_endian)
                                                   : static_cast<const wxMBConv&>(big_endian);
        const wxString text(bytes.data() + 2, utf16, bytes.size() - 2);
        if (text.empty() && bytes.size() > 2)
            throw std::runtime_error("not a text document: damaged UTF-16 text");
        return ToUtf8(text);
    }
    if (bytes.find('\0') != std::string::npos)
        throw std::runtime_error("not a question pool: neither a .docx document nor text");
    if (bytes.empty() || !wxString::FromUTF8(bytes.data(), bytes.size()).empty())
        return bytes;
    // Not UTF-8: what Word saves as "Windows (default)" text.
    wxCSConv windows(wxFONTENCODING_CP1252);
    return ToUtf8(wxString(bytes.data(), windows, bytes.size()));
}

} // namespace

PoolDocument PoolDocument::Load(const std::string& path) {
    const std::string bytes = GuardedFile::Read(path, GuardedFile::kPublicationLimit);
    if (StartsWith(bytes, "PK\x03\x04", 4))
        return DocxReader().ReadDocument(bytes);
    if (StartsWith(bytes, "%PDF-", 5))
        return PdfReader().ReadDocument(bytes);
    if (StartsWith(bytes, "\xD0\xCF\x11\xE0", 4))
        throw std::runtime_error("Word 97-2003 files cannot be read; save it as .docx");
    return FromText(bytes);
}

PoolDocument PoolDocument::FromText(const std::string& bytes) {
    const std::string text = DecodeText(bytes);
    PoolDocument document;
    // Lines may end in LF, CR LF or CR.
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            document.lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        document.lines.push_back(line);
    return document;
}
