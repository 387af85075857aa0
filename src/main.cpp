#include "Main.h"

#include <cstdio>
#include <cstdlib>

wxIMPLEMENT_APP_NO_MAIN(Main);

int main(int argc, char** argv) {
#ifndef _WIN32
    // Say plainly why no window can open, rather than leave it to the toolkit.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        std::fprintf(stderr, "zorvane: no display to open its windows on (DISPLAY is not set); "
                             "start it from a desktop session\n");
        return 1;
    }
#endif
    return wxEntry(argc, argv);
}
