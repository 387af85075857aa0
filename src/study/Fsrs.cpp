/*
 * Evaluates the FSRS-4.5 formulas as stateless functions; callers keep each memory's stability and
 * difficulty and pass them back in on every answer.
 */
#include "Fsrs.h"

#include <algorithm>
#include <cmath>

namespace Fsrs {

namespace {

constexpr double kFactor = 19.0 / 81.0;

double WithinDifficulty(double difficulty) {
    return std::clamp(difficulty, 1.0, 10.0);
}

} // namespace

double Retrievability(double days, double stability) {
    // Negative days count as zero, so R never exceeds 1; stability must be positive.
    return 1 / std::sqrt(1 + kFactor * std::max(days, 0.0) / stability);
}

double DaysUntil(double retrievability, double stability) {
    // With R = 0.9, 1/0.81 − 1 equals 19/81, so the result is exactly S, matching Retrievability.
    return stability / kFactor * (1 / (retrievability * retrievability) - 1);
}

double InitialStability(Grade grade) {
    // Again (1) takes w0 = 0.4872 days and Good (3) takes w2 = 3.7145.
    return kW[grade - 1];
}

double InitialDifficulty(Grade grade) {
    return WithinDifficulty(kW[4] - (grade - 3) * kW[5]);
}

double NextDifficulty(double difficulty, Grade grade) {
    const double moved = difficulty - kW[6] * (grade - 3);
    return WithinDifficulty(kW[7] * InitialDifficulty(kGood) + (1 - kW[7]) * moved);
}

double StabilityAfterRecall(double difficulty, double stability, double retrievability) {
    return stability * (1 + std::exp(kW[8]) * (11 - difficulty) * std::pow(stability, -kW[9]) *
                                (std::exp(kW[10] * (1 - retrievability)) - 1));
}

double StabilityAfterLapse(double difficulty, double stability, double retrievability) {
    return kW[11] * std::pow(difficulty, -kW[12]) * (std::pow(stability + 1, kW[13]) - 1) *
           std::exp(kW[14] * (1 - retrievability));
}

} // namespace Fsrs
