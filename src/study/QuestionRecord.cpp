/*
 * Folds each answer into a question's memory for every pace on the grids at once. Add advances one
 * FSRS stability per curve (a clock and a growth) and, for every learning chance, a Bayes fold via
 * Update. It then copies the default pace's results into the plain fields. The query methods read
 * the fold and stability of the pace asked for and combine knowing, recalling and guessing into
 * chances and due days.
 */
#include "QuestionRecord.h"

#include "Fsrs.h"

#include <algorithm>
#include <cmath>

namespace {

// Bayes' rule for an answer with the chance `if_known` if the question is
// known and `if_not` if not, then the answer shown teaches a question not
// known with the chance `learn`.
void Update(QuestionRecord::Fold& fold, double if_known, double if_not, double learn) {
    fold.k_k *= if_known;
    fold.k_n *= if_known;
    fold.n_k *= if_not;
    fold.n_n *= if_not;
    // After the answer is weighed, a share `learn` of the not-known weight becomes known, since
    // the answer shown can teach the question.
    fold.k_k += learn * fold.n_k;
    fold.k_n += learn * fold.n_n;
    fold.n_k *= 1 - learn;
    fold.n_n *= 1 - learn;
    // Kept near 1; the factor taken out is kept as its log.
    const double scale = std::max({fold.k_k, fold.k_n, fold.n_k, fold.n_n});
    fold.k_k /= scale;
    fold.k_n /= scale;
    fold.n_k /= scale;
    fold.n_n /= scale;
    fold.log_scale += std::log(scale);
}

} // namespace

void QuestionRecord::Add(bool correct, int day) {
    const int elapsed = answers > 0 ? std::max(day - last_day, 0) : 0;
    const bool counted = !(correct && RightLastTime() && elapsed == 0);
    if (counted) {
        const Fsrs::Grade grade = correct ? Fsrs::kGood : Fsrs::kAgain;
        for (int curve = 0; curve < kCurves; ++curve) {
            // curve / kGrowthSteps and curve % kGrowthSteps invert Curve(), so curve 7 is clock
            // index 2 (clock 1) with growth index 1 (growth 0.7).
            const double clock = kClocks[static_cast<std::size_t>(curve / kGrowthSteps)];
            const double growth = kGrowths[static_cast<std::size_t>(curve % kGrowthSteps)];
            // The chance of this answer if the question is known, and if not.
            double right_if_known = 1 - kSlip;
            double& s = curve_stability[static_cast<std::size_t>(curve)];
            if (answers > 0) {
                const double r = Fsrs::Retrievability(elapsed * clock, s);
                // Known means recalled, or forgotten but guessed right, either way reduced by a
                // slip; R = 1 gives 0.95.
                right_if_known = (1 - kSlip) * (r + (1 - r) * kGuess);
                // The new stability grows from the difficulty before this answer.
                s = correct ? s + growth * (Fsrs::StabilityAfterRecall(difficulty, s, r) - s)
                            : Fsrs::StabilityAfterLapse(difficulty, s, r);
            } else {
                s = Fsrs::InitialStability(grade);
            }
            const double if_known = correct ? right_if_known : 1 - right_if_known;
            const double if_not = correct ? kGuess : 1 - kGuess;
            // Each learning chance keeps its own fold for this curve, at learn · kCurves + curve,
            // which is where Index() reads it.
            for (int learn = 0; learn < kLearnSteps; ++learn)
                Update(folds[static_cast<std::size_t>(learn * kCurves + curve)], if_known, if_not,
                       kLearnings[static_cast<std::size_t>(learn)]);
        }
        // Difficulty changes only after every curve has used the old value.
        if (answers > 0) {
            difficulty = Fsrs::NextDifficulty(difficulty, grade);
        } else {
            difficulty = Fsrs::InitialDifficulty(grade);
            first_right = correct;
        }
        const Pace own;
        stability = curve_stability[static_cast<std::size_t>(Curve(own))];
        const Fold& fold = folds[static_cast<std::size_t>(Index(own))];
        k_k = fold.k_k;
        k_n = fold.k_n;
        n_k = fold.n_k;
        n_n = fold.n_n;
    }
    // Recorded even when the answer was not counted; the mask keeps the latest 16 answers.
    recent = ((recent << 1) | (correct ? 1u : 0u)) & ((1u << kRecentAnswers) - 1);
    last_day = answers > 0 ? std::max(last_day, day) : day;
    ++answers;
}

void QuestionRecord::FoldsFromDefault() {
    curve_stability.fill(stability);
    folds.fill(Fold{k_k, k_n, n_k, n_n, 0});
}

double QuestionRecord::Known(double before, Pace pace) const {
    const Fold& fold = folds[static_cast<std::size_t>(Index(pace))];
    const double known = fold.k_k * before + fold.k_n * (1 - before);
    const double not_known = fold.n_k * before + fold.n_n * (1 - before);
    return known + not_known > 0 ? known / (known + not_known) : 0;
}

double QuestionRecord::LogLikelihood(double before, Pace pace) const {
    const Fold& fold = folds[static_cast<std::size_t>(Index(pace))];
    const double sum = (fold.k_k + fold.n_k) * before + (fold.k_n + fold.n_n) * (1 - before);
    return fold.log_scale + std::log(std::max(sum, 1e-300));
}

double QuestionRecord::Retrievability(int today, Pace pace) const {
    if (answers == 0)
        return 0;
    // A today before last_day gives negative days, which Fsrs::Retrievability treats as 0, so R is
    // 1.
    return Fsrs::Retrievability((today - last_day) * kClocks[static_cast<std::size_t>(pace.clock)],
                                curve_stability[static_cast<std::size_t>(Curve(pace))]);
}

double QuestionRecord::Recall(double before, int today, Pace pace) const {
    return Known(before, pace) * Retrievability(today, pace);
}

double QuestionRecord::RightChance(double before, int today, Pace pace) const {
    const double known = Known(before, pace);
    const double r = Retrievability(today, pace);
    // known = 1 with R = 1 gives 0.95; known = 0 gives the guess chance, 0.25.
    return known * (1 - kSlip) * (r + (1 - r) * kGuess) + (1 - known) * kGuess;
}

bool QuestionRecord::IsDue(int today, Pace pace) const {
    return answers > 0 && (!RightLastTime() || Retrievability(today, pace) < kDueRecall);
}

int QuestionRecord::DueDay(Pace pace) const {
    constexpr double kLongest = 100 * 365;
    // Wrong last time means due at once, on the day of that answer.
    if (!RightLastTime())
        return last_day;
    // R(t) < kDueRecall from the first whole day past t.
    const double days =
        Fsrs::DaysUntil(kDueRecall, curve_stability[static_cast<std::size_t>(Curve(pace))]) /
        kClocks[static_cast<std::size_t>(pace.clock)];
    // After a first right answer at clock 1, S = 3.7145 gives 3.7145 days, so the question is due
    // on last_day + 4; the wait is capped at 100 years.
    return last_day + static_cast<int>(std::min(std::floor(days) + 1, kLongest));
}

double QuestionRecord::KnownBefore(double first_right) {
    // Maps kGuess to 0 and 0.95 to 1: a first-right chance of 0.6 gives (0.6 − 0.25)/0.7 = 0.5.
    return std::clamp((first_right - kGuess) / (1 - kSlip - kGuess), 0.0, 1.0);
}
