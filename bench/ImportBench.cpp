// Importing each official publication, .docx and PDF, as zorvane-import does:
// reading, repairing, matching and converting the figures, writing the pool
// into a fresh data folder. Each import runs in a child process, so that its
// own peak resident memory (the PDF reader's child process included) and CPU
// time can be told apart; the wall time includes starting that process.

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
        const pid_t child = fork();
        if (child == 0) {
            std::ostringstream out, err;
            _exit(ImportCommand("/nonexistent").Run({"--data-dir", folder, path}, out, err));
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        std::filesystem::remove_all(folder);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the import failed");
            return;
        }
        peak_mb = std::max(peak_mb, usage.ru_maxrss / 1024.0);
        cpu_seconds += usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                       usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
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
