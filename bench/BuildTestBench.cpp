// Building a test from the largest pool in each of the ways the program
// offers, and from pools of several times its size to show how the time grows.

#include "Exam.h"
#include "ExamTxt.h"
#include "PoolFiles.h"
#include "UserQuestion.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The largest pool with every group holding its questions `copies` times
// over, the copies renamed so that every name stays unique. A pool file
// cannot name that many questions, so these pools are made in memory.
Exam Scaled(const Exam& pool, int copies) {
    Exam exam = pool;
    exam.question_num = 0;
    for (Subelement& sub : exam.subelement) {
        sub.question_num = 0;
        for (Topic& topic : sub.topic) {
            std::vector<Question> questions;
            questions.reserve(topic.question.size() * copies);
            for (int copy = 0; copy < copies; ++copy) {
                for (Question question : topic.question) {
                    if (copy > 0)
                        question.name += "." + std::to_string(copy);
                    questions.push_back(std::move(question));
                }
            }
            topic.question = std::move(questions);
            topic.question_num = static_cast<int>(topic.question.size());
            sub.question_num += topic.question_num;
        }
        exam.question_num += sub.question_num;
    }
    return exam;
}

class Pools {
public:
    explicit Pools(const std::string& largest) : largest_path(largest) {}

    Exam& Get(int copies) {
        std::unique_ptr<Exam>& exam = scaled[copies];
        if (!exam) {
            ExamTxt reader;
            const Exam& pool = reader.readTxtFile(largest_path);
            exam = std::make_unique<Exam>(copies == 1 ? pool : Scaled(pool, copies));
        }
        return *exam;
    }

private:
    std::string largest_path;
    std::map<int, std::unique_ptr<Exam>> scaled;
};

std::vector<std::string> QuestionNames(const Exam& exam, int every) {
    std::vector<std::string> names;
    int n = 0;
    for (const Subelement& sub : exam.subelement)
        for (const Topic& topic : sub.topic)
            for (const Question& question : topic.question)
                if (n++ % every == 0)
                    names.push_back(question.name);
    return names;
}

// The subelement with the most questions.
std::string LargestSubelement(const Exam& exam) {
    const Subelement* largest = &exam.subelement.front();
    for (const Subelement& sub : exam.subelement)
        if (sub.question_num > largest->question_num)
            largest = &sub;
    return largest->name;
}

// Times `build` alone: freeing the test it made is left out, as the program
// keeps a test for as long as it is taken. The counters say how large the
// pool and the test were. Shuffling is on, as the format dialog starts with it.
template <typename Build> void BuildTest(benchmark::State& state, Exam& exam, Build build) {
    using Clock = std::chrono::steady_clock;
    std::size_t test_size = 0;
    for (auto _ : state) {
        UserQuestion::total_num = 0; // counts the test's questions; kept from overflowing
        const Clock::time_point start = Clock::now();
        const std::unique_ptr<Exam::TestList> test = build(exam);
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        test_size = test->size();
        benchmark::DoNotOptimize(test->data());
    }
    state.counters["pool_questions"] = exam.question_num;
    state.counters["test_questions"] = static_cast<double>(test_size);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const PoolFiles files;
    benchmark::AddCustomContext("largest_pool", files.LargestSource());
    Pools pools(files.Largest());

    const auto sample = [&pools](benchmark::State& state) {
        BuildTest(state, pools.Get(state.range(0)),
                  [](Exam& exam) { return exam.GetSampleTest(true); });
    };
    const auto all = [&pools](benchmark::State& state) {
        BuildTest(state, pools.Get(state.range(0)),
                  [](Exam& exam) { return exam.GetAllQuestions(true); });
    };
    const auto subelement = [&pools](benchmark::State& state) {
        Exam& pool = pools.Get(state.range(0));
        const std::string name = LargestSubelement(pool);
        BuildTest(state, pool,
                  [&name](Exam& exam) { return exam.GetSubelementQuestions(name, true); });
    };
    // A needs-work list of one question in ten, and one of every question.
    const auto list = [&pools](benchmark::State& state, int every) {
        Exam& pool = pools.Get(state.range(0));
        const std::vector<std::string> names = QuestionNames(pool, every);
        BuildTest(state, pool,
                  [&names](Exam& exam) { return exam.GetQuestionsFromList(names, true); });
    };

    std::vector<benchmark::internal::Benchmark*> all_benchmarks = {
        benchmark::RegisterBenchmark("BuildTest/sample", sample),
        benchmark::RegisterBenchmark("BuildTest/all", all),
        benchmark::RegisterBenchmark("BuildTest/subelement", subelement),
        benchmark::RegisterBenchmark("BuildTest/list_tenth", list, 10),
        benchmark::RegisterBenchmark("BuildTest/list_every", list, 1),
    };
    // 1 is the largest pool itself.
    for (benchmark::internal::Benchmark* b : all_benchmarks)
        b->ArgName("copies")->Arg(1)->Arg(4)->Arg(16)->Arg(64)->UseManualTime()->Unit(
            benchmark::kMicrosecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
