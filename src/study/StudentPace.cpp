/*
 * Fits a learning pace to the student by scoring every point of the learn × clock × growth grid.
 * Each question's answers add their log-likelihood under that pace, and a Gaussian prior pulls the
 * choice toward the default Pace. The highest-scoring point is returned. With no usable history
 * every likelihood stays zero, so the score falls only with distance and the grid point nearest
 * the default wins.
 */
#include "StudentPace.h"

#include "Exam.h"
#include "FirstAnswers.h"

#include <array>

namespace StudentPace {

namespace {

// How far from the model's own pace a pace is believed likely before the
// answers are seen, in steps of the grid (a normal prior on each step).
constexpr double kPriorSteps = 1.5;

} // namespace

QuestionRecord::Pace Fit(const Exam& exam, const QuestionRecords& records,
                         const FirstAnswers& first) {
    using Pace = QuestionRecord::Pace;
    constexpr int kPaces = QuestionRecord::kLearnSteps * QuestionRecord::kCurves;
    std::array<double, kPaces> likelihood{};
    for (std::size_t sub = 0; sub < exam.subelement.size(); ++sub)
        for (const Topic& topic : exam.subelement[sub].topic)
            for (const Question& question : topic.question) {
                const auto found = records.find(question.name);
                // A single answer cannot separate one pace from another, so such questions add
                // nothing to the scores.
                if (found == records.end() || found->second.answers < 2)
                    continue;
                const QuestionRecord& record = found->second;
                // The chance the question was known before its first answer comes from the
                // student's first answers in the same subelement.
                const double before = QuestionRecord::KnownBefore(first.Right(sub, &record));
                for (int learn = 0; learn < QuestionRecord::kLearnSteps; ++learn)
                    for (int clock = 0; clock < QuestionRecord::kClockSteps; ++clock)
                        for (int growth = 0; growth < QuestionRecord::kGrowthSteps; ++growth)
                            likelihood[static_cast<std::size_t>(
                                QuestionRecord::Index({learn, clock, growth}))] +=
                                record.LogLikelihood(before, {learn, clock, growth});
            }
    // The default-constructed Pace is the model's own pace, which is the centre of the prior.
    const Pace own;
    Pace best = own;
    double best_score = 0;
    bool any = false;
    for (int learn = 0; learn < QuestionRecord::kLearnSteps; ++learn)
        for (int clock = 0; clock < QuestionRecord::kClockSteps; ++clock)
            for (int growth = 0; growth < QuestionRecord::kGrowthSteps; ++growth) {
                const double dl = learn - own.learn;
                const double dc = clock - own.clock;
                const double dg = growth - own.growth;
                // The penalty is squared grid distance over 2 × 1.5² = 4.5. A pace one step off on
                // two axes loses 2/4.5 ≈ 0.44 in log-likelihood.
                const double score =
                    likelihood[static_cast<std::size_t>(
                        QuestionRecord::Index({learn, clock, growth}))] -
                    (dl * dl + dc * dc + dg * dg) / (2 * kPriorSteps * kPriorSteps);
                // The first grid point is always taken. A later point replaces it only when it is
                // better by more than 1e-9, so near-ties keep the earliest point in loop order.
                if (!any || score > best_score + 1e-9) {
                    best = {learn, clock, growth};
                    best_score = score;
                    any = true;
                }
            }
    return best;
}

} // namespace StudentPace
