// The study history of the largest pool after a year of daily study (100,000
// answers): keeping one more answer, opening the history, and reading the
// pool's progress and chance to pass back, with the size of the file.

#include "ExamTxt.h"
#include "PoolEdition.h"
#include "PoolFiles.h"
#include "StudyHistory.h"
#include "StudyProgress.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kAnswers = 100000;
constexpr int kDays = 365;

std::vector<std::string> QuestionNames(const Exam& exam) {
    std::vector<std::string> names;
    for (const Subelement& sub : exam.subelement)
        for (const Topic& topic : sub.topic)
            for (const Question& question : topic.question)
                names.push_back(question.name);
    return names;
}

// A year of study ending yesterday, the same on every run: each day the same
// share of the answers, to questions spread over the pool, more of them right
// as the year goes on.
void StudyAYear(StudyHistory& history, const Exam& exam) {
    const std::vector<std::string> names = QuestionNames(exam);
    const StudyHistory::Pool pool = StudyHistory::PoolOf(exam);
    const std::int64_t year_ago = static_cast<std::int64_t>(std::time(nullptr)) - kDays * 86400;
    const int first_day = PoolEdition::Today().DayNumber() - kDays;
    std::uint32_t random = 12345;
    for (int n = 0; n < kAnswers; ++n) {
        random = random * 1664525u + 1013904223u; // a linear congruential generator
        const bool right = static_cast<int>((random >> 8) % 100) < 40 + 50 * n / kAnswers;
        history.Record(pool, names[(random >> 16) % names.size()], right,
                       year_ago + static_cast<std::int64_t>(n) * kDays * 86400 / kAnswers,
                       first_day + n * kDays / kAnswers);
    }
}

double Megabytes(const std::string& path) {
    double bytes = 0;
    for (const char* part : {"", "-wal"}) {
        std::error_code error;
        const auto size = std::filesystem::file_size(path + part, error);
        bytes += error ? 0 : static_cast<double>(size);
    }
    return bytes / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const PoolFiles files;
    benchmark::AddCustomContext("largest_pool", files.LargestSource());
    ExamTxt reader;
    const Exam exam = reader.readTxtFile(files.Largest());
    const std::string path = files.Folder() + "/history.sqlite";
    {
        StudyHistory history(path);
        StudyAYear(history, exam);
    }
    // Closed: the journal is written into the file, which is as large as it stays.
    const double year_MB = Megabytes(path);

    const StudyHistory::Pool pool = StudyHistory::PoolOf(exam);
    const int today = PoolEdition::Today().DayNumber();
    auto history = std::make_unique<StudyHistory>(path);
    benchmark::RegisterBenchmark("History/progress_and_chance", [&](benchmark::State& state) {
        for (auto _ : state) {
            const StudyProgress progress(exam, history->Records(pool), today);
            benchmark::DoNotOptimize(progress.pass_chance);
        }
        state.counters["answers"] = kAnswers;
        state.counters["history_MB"] = year_MB;
    })->Unit(benchmark::kMillisecond);
    // As at start-up: the file opened, checked and its journal set up.
    benchmark::RegisterBenchmark("History/open", [&](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(StudyHistory(path).Usable());
    })->Unit(benchmark::kMillisecond);
    // Last, as it adds to the history.
    const std::vector<std::string> names = QuestionNames(exam);
    int question = 0;
    benchmark::RegisterBenchmark("History/record_answer", [&](benchmark::State& state) {
        for (auto _ : state) {
            const std::string& name = names[static_cast<std::size_t>(question) % names.size()];
            benchmark::DoNotOptimize(
                history->Record(pool, name, question % 3 != 0, 2000000000 + question, today));
            ++question;
        }
    })->Unit(benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    history.reset();
    return 0;
}
