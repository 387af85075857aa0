// Reading a pool file, against a baseline that only reads the same file line
// by line. Both are timed in the same iteration, one after the other, so that
// their ratio holds however busy the machine is.

#include "ExamTxt.h"
#include "PoolFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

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

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
