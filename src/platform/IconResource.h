#pragma once

#include <wx/iconbndl.h>

#include <cstddef>
#include <memory>
#include <string>

// Icon resources built into the executable: Windows' own icon resources, and
// on GTK, which has none, the images of each icon compiled in and found by name.
class IconResource {
public:
    // All sizes of the named icon; empty when the program has no such icon.
    static std::unique_ptr<wxIconBundle> Load(const std::string& name);

    struct Image {
        const char* resource;
        const unsigned char* png;
        std::size_t size;
    };

private:
    // Made at build time from the icon's PNG images; ends with a null entry.
    static const Image images[];
};
