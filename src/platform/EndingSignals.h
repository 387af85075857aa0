#pragma once

// SIGINT and SIGTERM, which end the importer: held off while it commits, and
// taken to clean up. Linked by the importer only; unix/ and msw/ hold each
// system's side.

#include <istream>

#ifndef _WIN32
#include <signal.h>
#endif

namespace PlatformFiles {

// While one lives, SIGINT and SIGTERM wait, where the system can hold them
// off (Windows cannot: there Ctrl+C runs the handler on a thread of its own).
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
#ifndef _WIN32
    sigset_t before;
#endif
};

// Makes handler the handler of SIGINT and SIGTERM, but for a signal this
// process was started to ignore. The handler runs with both held off.
void OnEndingSignals(void (*handler)(int));
// Ends this process by SIGTERM, as if it had been sent, when the line
// "cancel" arrives on in: read on a thread of its own, which never takes the
// signal itself while the main thread holds it off.
void EndOnCancelLine(std::istream& in);

} // namespace PlatformFiles
