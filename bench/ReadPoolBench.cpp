// Reading a pool file, against a baseline that only reads the same file line
// by line. Both are timed in the same iteration, one after the other, so that
// their ratio holds however busy the machine is.

#include "ExamTxt.h"
#include "PoolFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The least any reader of the file must do. Kept out of line, so that
// callgrind can count it apart (count-instructions.py).
[[gnu::noinline]] std::size_t GetlineOnly(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::size_t total = 0;
    while (std::getline(in, line))
        total += line.size();
    return total;
}

// The reported time and bytes per second are the pool reader's: its
// readTxtFile call, from opening the file to the finished pool. The
// baseline's time and the ratio between the two are counters.
void ReadPool(benchmark::State& state, const std::string& path, int expected_questions) {
    const double bytes = static_cast<double>(FileSize(path));
    double getline_seconds = 0;
    double reader_seconds = 0;
    bool getline_first = true;
    int questions = 0;
    for (auto _ : state) {
        // Alternate which goes first, so that neither always finds the file
        // fresher in the caches.
        double baseline = 0;
        if (getline_first) {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(GetlineOnly(path));
            baseline = Seconds(start, Clock::now());
        }
        {
            ExamTxt reader;
            const Clock::time_point start = Clock::now();
            const Exam& exam = reader.readTxtFile(path);
            const Clock::time_point end = Clock::now();
            questions = exam.question_num;
            reader_seconds += Seconds(start, end);
            state.SetIterationTime(Seconds(start, end));
        } // the pool is freed outside the timed part, as it is not part of reading
        if (!getline_first) {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(GetlineOnly(path));
            baseline = Seconds(start, Clock::now());
        }
        getline_seconds += baseline;
        getline_first = !getline_first;
    }
    if (questions != expected_questions) {
        state.SkipWithError("the pool did not read completely");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * iterations));
    state.counters["file_bytes"] = bytes;
    state.counters["questions"] = questions;
    state.counters["getline_bytes_per_second"] = bytes * iterations / getline_seconds;
    state.counters["getline_ms"] = getline_seconds / iterations * 1e3;
    state.counters["ratio_to_getline"] = reader_seconds / getline_seconds;
}

// A crafted pool file within the 16 MB the program reads: the time from
// opening it to its refusal (or, for texts of the longest length allowed,
// to the finished pool), after which the program shows a message, or the
// format dialog with at most 100 subelements of at most 200 characters.
void ReadCrafted(benchmark::State& state, const std::string& path) {
    bool refused = false;
    for (auto _ : state) {
        ExamTxt reader;
        const Clock::time_point start = Clock::now();
        try {
            benchmark::DoNotOptimize(reader.readTxtFile(path).question_num);
        } catch (const std::runtime_error&) {
            refused = true;
        }
        state.SetIterationTime(Seconds(start, Clock::now()));
    }
    state.counters["file_bytes"] = static_cast<double>(FileSize(path));
    state.counters["refused"] = refused;
}

// The crafted pools, written once into the system's temporary folder.
std::vector<std::pair<std::string, std::string>> CraftedPools() {
    const std::string header = "Effective=2030-07-01\nPeriod=2030\nName=Kestrel\n\n";
    const auto question = [](const std::string& id, const std::string& text,
                             const std::string& choice) {
        return id + " (A)\n" + text + "\nA. " + choice + "\nB. " + choice + "\nC. " + choice +
               "\nD. " + choice + "\n~~\n";
    };
    std::string longest = header;
    for (int sub = 0; sub < 10 && longest.size() < (15u << 20); ++sub) {
        longest +=
            "SUBELEMENT K" + std::to_string(sub) + " - " + std::string(200, 't') + " - [x]\n";
        for (char group = 'A'; group <= 'Z'; ++group)
            for (int n = 10; n < 20 && longest.size() < (15u << 20); ++n)
                longest += question("K" + std::to_string(sub) + group + std::to_string(n),
                                    std::string(2000, 'q'), std::string(1000, 'c'));
    }
    std::string subelements = header;
    while (subelements.size() < (15u << 20))
        subelements += "SUBELEMENT K1 - A - [x]\n" + question("K1A01", "q", "c");
    const std::vector<std::pair<std::string, std::string>> contents = {
        {"title_8MB", header + "SUBELEMENT K1 - " + std::string(8u << 20, 't') + " - [x]\n" +
                          question("K1A01", "q", "c")},
        {"question_15MB", header + "SUBELEMENT K1 - A - [x]\n" +
                              question("K1A01", std::string(15u << 20, 'q'), "c")},
        {"subelements_15MB", subelements},
        {"longest_texts_15MB", longest},
    };
    std::vector<std::pair<std::string, std::string>> pools;
    for (const auto& [name, content] : contents) {
        const std::string path =
            (std::filesystem::temp_directory_path() / ("zorvane-crafted-" + name + ".txt"))
                .string();
        std::ofstream(path, std::ios::binary) << content;
        pools.emplace_back(name, path);
    }
    return pools;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const PoolFiles pools;
    benchmark::AddCustomContext("largest_pool", pools.LargestSource());
    const auto read = [&pools](benchmark::State& state, int copies) {
        ReadPool(state, copies == 0 ? pools.Largest() : pools.Generated(copies),
                 kLargestPoolQuestions * std::max(copies, 1));
    };
    for (int copies : {0, 1, 4, 16, 64}) {
        const std::string name =
            copies == 0 ? "ReadPool/largest" : "ReadPool/generated_x" + std::to_string(copies);
        benchmark::RegisterBenchmark(name.c_str(), read, copies)
            ->MinWarmUpTime(0.2) // the first reads find a cold heap and file cache
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }

    for (const auto& [name, path] : CraftedPools())
        benchmark::RegisterBenchmark(("ReadCrafted/" + name).c_str(), ReadCrafted, path)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
