#include "QuestionRecord.h"

#include "Fsrs.h"

#include <algorithm>
#include <cmath>

void QuestionRecord::Add(bool correct, int day) {
    const int elapsed = answers > 0 ? std::max(day - last_day, 0) : 0;
    const bool counted = !(correct && RightLastTime() && elapsed == 0);
    if (counted) {
        // The chance of this answer if the question is known, and if not.
        double right_if_known = 1 - kSlip;
        if (answers > 0) {
            const double r = Fsrs::Retrievability(elapsed, stability);
            right_if_known = (1 - kSlip) * (r + (1 - r) * kGuess);
            // The new stability grows from the difficulty before this answer.
            stability = correct ? Fsrs::StabilityAfterRecall(difficulty, stability, r)
                                : Fsrs::StabilityAfterLapse(difficulty, stability, r);
            difficulty = Fsrs::NextDifficulty(difficulty, correct ? Fsrs::kGood : Fsrs::kAgain);
        } else {
            const Fsrs::Grade grade = correct ? Fsrs::kGood : Fsrs::kAgain;
            stability = Fsrs::InitialStability(grade);
            difficulty = Fsrs::InitialDifficulty(grade);
            first_right = correct;
        }
        const double if_known = correct ? right_if_known : 1 - right_if_known;
        const double if_not = correct ? kGuess : 1 - kGuess;
        // Bayes' rule, then the answer shown teaches a question not known.
        k_k *= if_known;
        k_n *= if_known;
        n_k *= if_not;
        n_n *= if_not;
        k_k += kLearn * n_k;
        k_n += kLearn * n_n;
        n_k *= 1 - kLearn;
        n_n *= 1 - kLearn;
        // Kept near 1: only the ratios count.
        const double scale = std::max({k_k, k_n, n_k, n_n});
        k_k /= scale;
        k_n /= scale;
        n_k /= scale;
        n_n /= scale;
    }
    recent = ((recent << 1) | (correct ? 1u : 0u)) & ((1u << kRecentAnswers) - 1);
    last_day = answers > 0 ? std::max(last_day, day) : day;
    ++answers;
}

double QuestionRecord::Known(double before) const {
    const double known = k_k * before + k_n * (1 - before);
    const double not_known = n_k * before + n_n * (1 - before);
    return known + not_known > 0 ? known / (known + not_known) : 0;
}

double QuestionRecord::Retrievability(int today) const {
    return answers > 0 ? Fsrs::Retrievability(today - last_day, stability) : 0;
}

double QuestionRecord::Recall(double before, int today) const {
    return Known(before) * Retrievability(today);
}

double QuestionRecord::RightChance(double before, int today) const {
    const double known = Known(before);
    const double r = Retrievability(today);
    return known * (1 - kSlip) * (r + (1 - r) * kGuess) + (1 - known) * kGuess;
}

bool QuestionRecord::IsDue(int today) const {
    return answers > 0 && (!RightLastTime() || Retrievability(today) < kDueRecall);
}

int QuestionRecord::DueDay() const {
    constexpr double kLongest = 100 * 365;
    if (!RightLastTime())
        return last_day;
    // R(t) < kDueRecall from the first whole day past t.
    const double days = Fsrs::DaysUntil(kDueRecall, stability);
    return last_day + static_cast<int>(std::min(std::floor(days) + 1, kLongest));
}

double QuestionRecord::KnownBefore(double first_right) {
    return std::clamp((first_right - kGuess) / (1 - kSlip - kGuess), 0.0, 1.0);
}
