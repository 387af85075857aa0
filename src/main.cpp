#include "Main.h"
#include "PlatformFiles.h"

#include <cstdio>

wxIMPLEMENT_APP_NO_MAIN(Main);

int main(int argc, char** argv) {
    // Say plainly why no window can open, rather than leave it to the toolkit.
    const std::string missing = PlatformFiles::MissingDisplay();
    if (!missing.empty()) {
        std::fprintf(stderr, "zorvane: %s\n", missing.c_str());
        return 1;
    }
    return wxEntry(argc, argv);
}
