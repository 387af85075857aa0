// Start-up, measured from outside: from starting the program until the X
// server maps its pool dialog, against a minimal wxWidgets program that shows
// one dialog of the same kind. Both are started in turn in every iteration,
// so that their ratio holds however busy the machine is. Run it under
// xvfb-run: the programs open their windows on the same display.

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The title of the first window each program shows.
const char* const kPoolDialogTitle = "Select which license class question pool to use:";
const char* const kMinimalDialogTitle = "Minimal dialog";

class XServer {
public:
    XServer() : display(XOpenDisplay(nullptr)) {
        if (!display)
            throw std::runtime_error("cannot open the display: run this under xvfb-run");
        // Without a window manager, top-level windows are the root's children:
        // their mapping is reported to whoever watches the root's substructure.
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, True);
    }
    ~XServer() { XCloseDisplay(display); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Waits until a window with this title is mapped; false after the timeout.
    bool WaitForMappedWindow(const std::string& title, Clock::time_point deadline) {
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        while (Clock::now() < deadline) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == MapNotify && TitleOf(event.xmap.window) == title)
                    return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            poll(&connection, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        }
        return false;
    }

    // Forgets the events of earlier runs.
    void Drain() { XSync(display, True); }

private:
    std::string TitleOf(Window window) {
        char* name = nullptr;
        std::string title;
        if (XFetchName(display, window, &name) && name) {
            title = name;
            XFree(name);
        }
        return title;
    }

    ::Display* display;
};

// Starts the program, times it until its window is mapped, then ends it.
double SecondsToWindow(XServer& server, const char* program, const std::string& title) {
    server.Drain();
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    const bool shown = server.WaitForMappedWindow(title, start + std::chrono::seconds(20));
    const Clock::time_point end = Clock::now();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (!shown)
        throw std::runtime_error(std::string(program) + " showed no window titled \"" + title +
                                 "\"");
    return std::chrono::duration<double>(end - start).count();
}

void StartUp(benchmark::State& state, XServer& server) {
    double program_seconds = 0;
    double minimal_seconds = 0;
    bool program_first = true;
    try {
        for (auto _ : state) {
            // Alternate which starts first, so that neither always finds the
            // libraries fresher in the caches.
            double program = 0;
            if (program_first)
                program = SecondsToWindow(server, ZORVANE_PROGRAM, kPoolDialogTitle);
            minimal_seconds += SecondsToWindow(server, MINIMAL_DIALOG_PROGRAM, kMinimalDialogTitle);
            if (!program_first)
                program = SecondsToWindow(server, ZORVANE_PROGRAM, kPoolDialogTitle);
            program_seconds += program;
            state.SetIterationTime(program);
            program_first = !program_first;
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["minimal_ms"] = minimal_seconds / iterations * 1e3;
    state.counters["ratio_to_minimal"] = program_seconds / minimal_seconds;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        XServer server;
        benchmark::RegisterBenchmark("StartUpToPoolDialog", StartUp, std::ref(server))
            ->Iterations(10)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
