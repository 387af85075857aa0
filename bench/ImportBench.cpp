// Importing each official publication, .docx and PDF, as zorvane-import does:
// reading, repairing, matching and converting the figures, writing the pool
// into a fresh data folder. Each import runs in a child process, so that its
// own peak resident memory and CPU time can be told apart; the process that
// reads a PDF (the zorvane-import built beside this program, started afresh)
// is counted with it (the larger of the two peaks, the sum of the times). The
// wall time includes starting that process.

#include "ImportCommand.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kSources = ZORVANE_SHARED_POOLS "/sources";

struct Usage {
    long peak_kb = 0;
    double cpu_seconds = 0;
};

Usage Used(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return {usage.ru_maxrss, usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                                 usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6};
}

// The larger peak (processes that ran one after the other) and the sum of the times.
Usage Add(const Usage& a, const Usage& b) {
    return {std::max(a.peak_kb, b.peak_kb), a.cpu_seconds + b.cpu_seconds};
}

void Import(benchmark::State& state, const std::string& path) {
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("the official publications are not beside the project");
        return;
    }
    double peak_mb = 0, cpu_seconds = 0;
    for (auto _ : state) {
        char folder[] = "/tmp/zorvane-bench-XXXXXX";
        if (!mkdtemp(folder)) {
            state.SkipWithError("cannot make a scratch folder");
            return;
        }
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) {
            state.SkipWithError("cannot make a pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            std::ostringstream out, err;
            const int status =
                ImportCommand("/nonexistent").Run({"--data-dir", folder, path}, out, err);
            // The import's own process and the one the PDF reader starts.
            const Usage usage = Add(Used(RUSAGE_SELF), Used(RUSAGE_CHILDREN));
            if (write(pipe_ends[1], &usage, sizeof usage) != sizeof usage)
                _exit(3);
            _exit(status);
        }
        close(pipe_ends[1]);
        Usage usage;
        const bool reported = read(pipe_ends[0], &usage, sizeof usage) == sizeof usage;
        close(pipe_ends[0]);
        int status = 0;
        waitpid(child, &status, 0);
        std::filesystem::remove_all(folder);
        if (!reported || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the import failed");
            return;
        }
        peak_mb = std::max(peak_mb, usage.peak_kb / 1024.0);
        cpu_seconds += usage.cpu_seconds;
    }
    state.counters["peak_MB"] = peak_mb;
    state.counters["cpu_s"] = benchmark::Counter(cpu_seconds, benchmark::Counter::kAvgIterations);
}

void RegisterAll() {
    const std::vector<std::pair<const char*, const char*>> files = {
        {"technician-2022-2026/docx",
         "Technician Pool and Syllabus 2022-2026 Public Release Errata March 7 2022.docx"},
        {"technician-2026-2030/docx",
         "2026-2030 Technician Pool and Syllabus Public Release Dec 18 2025.docx"},
        {"technician-2026-2030/pdf",
         "2026-2030 Technician Pool and Syllabus Public Release Feb 19 2026.pdf"},
        {"general-2023-2027/docx", "General Class Pool and Syllabus 2023-2027 Public Release with "
                                   "6th Errata Feb 4 2026.docx"},
        {"general-2023-2027/pdf",
         "General Class Pool and Syllabus 2023-2027 Public Release with 6th Errata Feb 4 2026.pdf"},
        {"extra-2024-2028/docx", "2024-2028 Extra Class Question Pool and Syllabus Public Release "
                                 "with 4th Errata Feb 4 2026.docx"},
        {"extra-2024-2028/pdf", "2024-2028 Extra Class Question Pool and Syllabus Public Release "
                                "with 4th Errata Feb 4 2026.pdf"},
    };
    for (const auto& file : files)
        benchmark::RegisterBenchmark((std::string("Import/") + file.first).c_str(), Import,
                                     kSources + "/" + file.second)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
}

} // namespace

int main(int argc, char** argv) {
    // As in zorvane-import: the toolkit without a display.
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 1;
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
