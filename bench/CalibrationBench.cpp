// How far the stated chance to pass can be trusted: simulated students of
// several kinds study a pool shaped like the real exam through the study
// history, day by day, taking the program's reviews. Their true memory
// follows a model of its own, unlike the program's: each question is either
// learned or not, a learned one fades exponentially with a half-life of its
// own that grows with each review recalled, and what is not recalled is
// guessed. At checkpoints the chance the program states is compared with the
// pass rate of thousands of sample exams drawn from the student's true
// memory, for the estimate before the memory model and for the model's.
//
// Prints, for each kind of student, the mean and the worst absolute
// calibration error in percentage points (over the checkpoints, the mean
// chance stated against the mean pass rate of the students of that kind) and
// the Brier score of the stated chance against the sample exams' outcomes.

#include "Exam.h"
#include "PassChance.h"
#include "ReviewSchedule.h"
#include "StudyHistory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kGroups = 35;
constexpr int kQuestionsPerGroup = 4;
constexpr int kSubelements = 7;
constexpr int kStudents = 24;
constexpr int kDraws = 4000;
constexpr int kFirstDay = 20000;

// A student's way of learning and forgetting.
struct Kind {
    const char* name;
    double known_before;          // share of the questions known before studying
    double learn;                 // chance to learn a question from seeing its answer
    double half_life;             // days a question just learned is remembered half as well
    double growth;                // how much a review recalled lengthens the half-life
    double guess;                 // chance a question not recalled is guessed right
    int study_days;               // days of study from the first
    int pause;                    // days without study after them, then as many again
    std::vector<int> checkpoints; // days from the first
};

// Half-lives as people's are measured: a question just learned is recalled
// nine times in ten a few days later (a half-life of about two weeks). Each
// review recalled multiplies the half-life by 1.2 + growth · (1 − recall):
// little while the memory is fresh, most when it had nearly faded.
const std::vector<Kind> kKinds = {
    {"fast learner", 0.3, 0.6, 15, 6, 0.25, 20, 0, {1, 3, 7, 14, 20, 40, 80}},
    {"slow learner", 0.1, 0.2, 15, 6, 0.25, 30, 0, {1, 3, 7, 14, 30, 45, 60}},
    {"strong forgetting", 0.2, 0.4, 3, 3, 0.25, 30, 0, {1, 3, 7, 14, 30, 45}},
    {"weak forgetting", 0.2, 0.4, 60, 6, 0.25, 20, 0, {1, 3, 7, 14, 20, 60, 120}},
    {"guesser", 0.05, 0.35, 15, 6, 0.4, 30, 0, {1, 3, 7, 14, 30, 45}},
    {"stops for months", 0.2, 0.4, 15, 6, 0.25, 15, 120, {3, 15, 60, 135, 137, 140, 150}},
};

// A pool of 35 groups of four questions in seven subelements.
Exam MakePool() {
    Exam exam;
    exam.name = "Calibration";
    exam.date = "2030-07-01";
    int group = 0;
    for (int s = 0; s < kSubelements; ++s) {
        Subelement sub;
        sub.name = "Part " + std::to_string(s);
        for (int g = 0; g < kGroups / kSubelements; ++g, ++group) {
            Topic topic;
            for (int q = 0; q < kQuestionsPerGroup; ++q) {
                Question question;
                question.name = "C" + std::to_string(s) + static_cast<char>('A' + g) + "0" +
                                std::to_string(q + 1);
                topic.question.push_back(question);
            }
            sub.topic.push_back(topic);
        }
        exam.subelement.push_back(sub);
    }
    return exam;
}

// The true memory of one question.
struct Memory {
    bool learned = false;
    double half_life = 0;       // days
    int last = 0;               // the day it was last seen
    double half_life_scale = 1; // the question's own difficulty
    double learn = 0;
    double Recall(int day) const {
        return learned ? std::exp2(-std::max(day - last, 0) / half_life) : 0.0;
    }
};

class Student {
public:
    Student(const Kind& a_kind, const Exam& a_exam, std::uint32_t seed)
        : kind(a_kind), exam(a_exam), random(seed) {
        std::normal_distribution<double> spread(0, 0.6);
        for (const Subelement& sub : exam.subelement)
            for (const Topic& topic : sub.topic)
                for (const Question& question : topic.question) {
                    Memory& m = memory[question.name];
                    m.half_life_scale = std::exp(spread(random));
                    m.learn = std::clamp(kind.learn * std::exp(spread(random) / 2), 0.02, 0.95);
                    if (Chance(kind.known_before)) {
                        m.learned = true;
                        m.half_life = 4 * kind.half_life * m.half_life_scale;
                        m.last = kFirstDay;
                    }
                }
    }

    // Answers a question on `day`, then sees the right answer.
    bool Answer(const std::string& name, int day) {
        Memory& m = memory[name];
        const double recall = m.Recall(day);
        const bool recalled = Chance(recall);
        const bool right = recalled ? Chance(0.98) : Chance(kind.guess);
        if (recalled) {
            // Harder recall, longer memory: the spacing effect.
            m.half_life *= 1.2 + kind.growth * (1 - recall);
        } else if (m.learned ? Chance(0.8) : Chance(m.learn)) {
            m.learned = true;
            m.half_life = kind.half_life * m.half_life_scale;
        } else {
            m.learned = false;
        }
        m.last = std::max(m.last, day);
        return right;
    }

    double RightChance(const std::string& name, int day) const {
        const double recall = memory.at(name).Recall(day);
        return recall * 0.98 + (1 - recall) * kind.guess;
    }

    // The pass rate of sample exams drawn from the true memory on `day`, and
    // the squared errors of the stated chances against each outcome.
    double PassRate(int day, double old_chance, double new_chance, double& old_brier,
                    double& new_brier) {
        std::vector<std::vector<double>> groups;
        for (const Subelement& sub : exam.subelement)
            for (const Topic& topic : sub.topic) {
                groups.emplace_back();
                for (const Question& question : topic.question)
                    groups.back().push_back(RightChance(question.name, day));
            }
        const int needed = PassChance::PassMark(static_cast<int>(groups.size()));
        int passed = 0;
        for (int draw = 0; draw < kDraws; ++draw) {
            int right = 0;
            for (const std::vector<double>& group : groups)
                right += Chance(group[random() % group.size()]) ? 1 : 0;
            const double outcome = right >= needed ? 1 : 0;
            passed += right >= needed ? 1 : 0;
            old_brier += (old_chance - outcome) * (old_chance - outcome);
            new_brier += (new_chance - outcome) * (new_chance - outcome);
        }
        return static_cast<double>(passed) / kDraws;
    }

private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; }

    const Kind& kind;
    const Exam& exam;
    std::mt19937 random;
    std::map<std::string, Memory> memory;
};

// The estimate before the memory model: from a guess, each answer, oldest
// first, moved a question's chance half way to right or wrong.
double OldChance(const Exam& exam, const QuestionRecords& records) {
    std::vector<double> groups;
    for (const Subelement& sub : exam.subelement)
        for (const Topic& topic : sub.topic) {
            double sum = 0;
            for (const Question& question : topic.question) {
                double chance = 0.25;
                const auto found = records.find(question.name);
                if (found != records.end()) {
                    const int kept =
                        std::min(found->second.answers, QuestionRecord::kRecentAnswers);
                    for (int back = kept - 1; back >= 0; --back)
                        chance = (chance + (found->second.RightAt(back) ? 1.0 : 0.0)) / 2;
                }
                sum += chance;
            }
            groups.push_back(sum / static_cast<double>(topic.question.size()));
        }
    return PassChance::AtLeast(groups, PassChance::PassMark(static_cast<int>(groups.size())));
}

struct Checkpoint {
    double old_chance = 0;
    double new_chance = 0;
    double pass_rate = 0;
};

struct Result {
    double old_mean = 0, old_worst = 0, old_brier = 0;
    double new_mean = 0, new_worst = 0, new_brier = 0;
};

Result RunKind(const Kind& kind, const Exam& exam, const std::string& folder) {
    std::vector<Checkpoint> sums(kind.checkpoints.size());
    double old_brier = 0, new_brier = 0;
    const StudyHistory::Pool pool = StudyHistory::PoolOf(exam);
    const int last_day = kind.checkpoints.back();
    for (int s = 0; s < kStudents; ++s) {
        const std::string path = folder + "/student.sqlite";
        for (const char* part : {"", "-wal", "-shm"})
            std::filesystem::remove(path + part);
        Student student(kind, exam, static_cast<std::uint32_t>(1000 * s + 17));
        StudyHistory history(path);
        std::size_t next = 0;
        for (int d = 0; d <= last_day; ++d) {
            const int day = kFirstDay + d;
            const bool studies =
                d < kind.study_days || (kind.pause > 0 && d >= kind.study_days + kind.pause &&
                                        d < 2 * kind.study_days + kind.pause);
            // Two reviews a day, as long as the exam each.
            for (int session = 0; studies && session < 2; ++session) {
                const std::vector<std::string> names =
                    ReviewSchedule::Questions(exam, history.Records(pool), day);
                for (std::size_t n = 0; n < names.size(); ++n)
                    history.Record(pool, names[n], student.Answer(names[n], day),
                                   std::int64_t{day} * 86400 + session * 3600 +
                                       static_cast<std::int64_t>(n),
                                   day);
            }
            if (next < kind.checkpoints.size() && kind.checkpoints[next] == d) {
                const QuestionRecords records = history.Records(pool);
                Checkpoint c;
                c.old_chance = OldChance(exam, records);
                c.new_chance = PassChance::OfPassing(exam, records, day);
                c.pass_rate =
                    student.PassRate(day, c.old_chance, c.new_chance, old_brier, new_brier);
                sums[next].old_chance += c.old_chance / kStudents;
                sums[next].new_chance += c.new_chance / kStudents;
                sums[next].pass_rate += c.pass_rate / kStudents;
                ++next;
            }
        }
    }
    Result result;
    for (const Checkpoint& c : sums) {
        const double old_error = 100 * std::abs(c.old_chance - c.pass_rate);
        const double new_error = 100 * std::abs(c.new_chance - c.pass_rate);
        result.old_mean += old_error / static_cast<double>(sums.size());
        result.new_mean += new_error / static_cast<double>(sums.size());
        result.old_worst = std::max(result.old_worst, old_error);
        result.new_worst = std::max(result.new_worst, new_error);
        std::printf("  %-18s day %3d: stated %5.1f %% (before: %5.1f %%), passed %5.1f %%\n",
                    kind.name, kind.checkpoints[&c - sums.data()], 100 * c.new_chance,
                    100 * c.old_chance, 100 * c.pass_rate);
    }
    const double outcomes = static_cast<double>(kStudents) * kDraws * sums.size();
    result.old_brier = old_brier / outcomes;
    result.new_brier = new_brier / outcomes;
    return result;
}

} // namespace

int main() {
    const Exam exam = MakePool();
    const std::string folder =
        (std::filesystem::temp_directory_path() / "zorvane-calibration").string();
    std::filesystem::create_directories(folder);
    std::vector<Result> results;
    for (const Kind& kind : kKinds)
        results.push_back(RunKind(kind, exam, folder));
    std::filesystem::remove_all(folder);

    std::printf("\n| Student | Before: mean error | worst | Brier | Model: mean error | worst | "
                "Brier |\n|---|---|---|---|---|---|---|\n");
    Result all;
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        const Result& r = results[k];
        std::printf("| %s | %.1f | %.1f | %.3f | %.1f | %.1f | %.3f |\n", kKinds[k].name,
                    r.old_mean, r.old_worst, r.old_brier, r.new_mean, r.new_worst, r.new_brier);
        const double n = static_cast<double>(kKinds.size());
        all.old_mean += r.old_mean / n;
        all.new_mean += r.new_mean / n;
        all.old_brier += r.old_brier / n;
        all.new_brier += r.new_brier / n;
        all.old_worst = std::max(all.old_worst, r.old_worst);
        all.new_worst = std::max(all.new_worst, r.new_worst);
    }
    std::printf("| all kinds | %.1f | %.1f | %.3f | %.1f | %.1f | %.3f |\n", all.old_mean,
                all.old_worst, all.old_brier, all.new_mean, all.new_worst, all.new_brier);
    return 0;
}
