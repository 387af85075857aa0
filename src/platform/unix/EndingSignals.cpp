/*
 * Holds back SIGINT and SIGTERM, the two signals treated as a request to end, and routes them.
 * EndingSignalsHeld blocks both for its scope and then puts back the mask it found.
 * OnEndingSignals gives both signals one handler. EndOnCancelLine starts a detached thread that
 * reads lines and sends the process SIGTERM on a "cancel" line. All three build their signal set
 * from the same helper, so they always act on the same pair.
 */
#include "EndingSignals.h"

#include "PlatformFiles.h"

// POSIX: the signal mask and sigaction.

#include <fcntl.h>
#include <libgen.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace PlatformFiles {

namespace {

// The one place the pair is defined: blocking, handling and the reader thread all take their set
// from here.
sigset_t EndingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

EndingSignalsHeld::EndingSignalsHeld() {
    const sigset_t held = EndingSignals();
    // before keeps the whole previous mask, and the destructor restores it as it was. Guards
    // destroyed in reverse order of creation therefore unwind correctly: an inner guard restores a
    // mask that still holds the signals.
    sigprocmask(SIG_BLOCK, &held, &before);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void OnEndingSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    // While the handler runs, both signals are blocked, so a SIGTERM arriving during a SIGINT
    // handler waits until it returns.
    action.sa_mask = EndingSignals();
    for (int signal_number : {SIGINT, SIGTERM}) {
        struct sigaction before {};
        // A signal the caller's parent set to be ignored stays ignored.
        if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal_number, &action, nullptr);
    }
}

void EndOnCancelLine(std::istream& in) {
    // The thread starts with the signals held, and so never takes them.
    const sigset_t held = EndingSignals();
    sigset_t before;
    // A new thread inherits its creator's mask, so blocking here before starting the thread is
    // what keeps the signals away from it.
    pthread_sigmask(SIG_BLOCK, &held, &before);
    // The lambda holds a reference to in, so the stream must outlive the detached thread, which
    // runs until getline fails.
    std::thread([&in] {
        for (std::string line; std::getline(in, line);)
            if (line == "cancel")
                kill(getpid(), SIGTERM);
    }).detach();
    // The calling thread gets its own mask back once the reader exists.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace PlatformFiles
