// Start-up, measured from outside: from starting the program until the X
// server maps its pool dialog, against a minimal wxWidgets program that shows
// one dialog of the same kind. Both are started in turn in every iteration,
// so that their ratio holds however busy the machine is. Then the start-up
// with a user catalogue of 16 MB of empty lines, the most a catalogue may
// hold, with the program's peak memory. Run it under xvfb-run: the programs
// open their windows on the same display.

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
#include <sys/resource.h>
#include <sys/stat.h>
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

struct Run {
    double seconds; // until the window was mapped
    double peak_mb; // the most memory the program had in use by then
};

// Starts the program, times it until its window is mapped, then ends it.
// data_home: the user's data folders, when not the environment's.
Run ToWindow(XServer& server, const char* program, const std::string& title,
             const char* data_home = nullptr) {
    server.Drain();
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (data_home)
            setenv("XDG_DATA_HOME", data_home, 1);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    const bool shown = server.WaitForMappedWindow(title, start + std::chrono::seconds(20));
    const Clock::time_point end = Clock::now();
    kill(child, SIGKILL);
    rusage usage{};
    wait4(child, nullptr, 0, &usage);
    if (!shown)
        throw std::runtime_error(std::string(program) + " showed no window titled \"" + title +
                                 "\"");
    return {std::chrono::duration<double>(end - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024};
}

double SecondsToWindow(XServer& server, const char* program, const std::string& title) {
    return ToWindow(server, program, title).seconds;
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

// A user catalogue of 16 MB of empty lines.
void StartUpWithLargeCatalogue(benchmark::State& state, XServer& server) {
    char folder[] = "/tmp/zorvane-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::string data = std::string(folder) + "/zorvane";
    mkdir(data.c_str(), 0700);
    mkdir((data + "/exams").c_str(), 0700);
    const std::string catalogue = data + "/exams/exams";
    if (FILE* file = std::fopen(catalogue.c_str(), "w")) {
        const std::string lines(16u << 20, '\n');
        std::fwrite(lines.data(), 1, lines.size(), file);
        std::fclose(file);
    }
    double peak_mb = 0;
    try {
        for (auto _ : state) {
            const Run run = ToWindow(server, ZORVANE_PROGRAM, kPoolDialogTitle, folder);
            state.SetIterationTime(run.seconds);
            peak_mb = std::max(peak_mb, run.peak_mb);
        }
        state.counters["peak_MB"] = peak_mb;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
    unlink(catalogue.c_str());
    rmdir((data + "/exams").c_str());
    rmdir(data.c_str());
    rmdir(folder);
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
        benchmark::RegisterBenchmark("StartUpWithLargeCatalogue", StartUpWithLargeCatalogue,
                                     std::ref(server))
            ->Iterations(5)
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
