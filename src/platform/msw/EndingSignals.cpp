#include "EndingSignals.h"

#include "PlatformFiles.h"

// Windows: the C library's signals, raised on the thread that takes them.

#include <windows.h>

#include <shellapi.h>

#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <io.h>
#include <stdexcept>
#include <thread>

namespace PlatformFiles {

// Windows has no signal mask: the handler runs on the thread that raises the
// signal, as it does for Ctrl+C.
EndingSignalsHeld::EndingSignalsHeld() = default;
EndingSignalsHeld::~EndingSignalsHeld() = default;

void OnEndingSignals(void (*handler)(int)) {
    for (int signal_number : {SIGINT, SIGTERM})
        std::signal(signal_number, handler);
}

void EndOnCancelLine(std::istream& in) {
    std::thread([&in] {
        for (std::string line; std::getline(in, line);)
            if (line == "cancel" || line == "cancel\r")
                std::raise(SIGTERM);
    }).detach();
}

} // namespace PlatformFiles
