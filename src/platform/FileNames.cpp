#include "FileNames.h"

#include "PlatformFiles.h"

// Windows keeps file names in UTF-16 and its 8-bit code page cannot name
// every file: there, narrow names are UTF-8.
wxString FileName2WStr(const std::string& filename) {
    if (PlatformFiles::NamesAreUtf8())
        return wxString::FromUTF8(filename.data(), filename.size());
    return wxString(filename.c_str(), *wxConvFileName, filename.size());
}

std::string WStr2FileName(const wxString& filename) {
    const wxScopedCharBuffer buffer = PlatformFiles::NamesAreUtf8()
                                          ? filename.utf8_str()
                                          : wxScopedCharBuffer(filename.mb_str(*wxConvFileName));
    if (!buffer.data())
        return std::string();
    return std::string(buffer.data(), buffer.length());
}
