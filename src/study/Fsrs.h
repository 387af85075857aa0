#pragma once

// The memory model FSRS-4.5 (Free Spaced Repetition Scheduler), from its
// published formulas with its published default parameters. A memory has a
// stability S, the days after which it is recalled nine times in ten, and a
// difficulty D from 1 to 10 that slows the growth of S. Answers are graded
// "Again" (wrong) or "Good" (right); the program knows no other grades.
namespace Fsrs {

enum Grade { kAgain = 1, kGood = 3 };

// The default parameters w0 to w16 of FSRS-4.5.
constexpr double kW[17] = {0.4872, 1.4003, 3.7145, 13.8206, 5.1618, 1.2298, 0.8975, 0.031, 1.6474,
                           0.1367, 1.0461, 2.1072, 0.0793,  0.3246, 1.587,  0.2272, 2.8755};

// The chance to recall a memory of stability S after t days:
// R = (1 + 19/81 · t/S)^(−1/2), so that R = 0.9 when t = S.
double Retrievability(double days, double stability);
// The days after which a memory of stability S is recalled with chance R:
// the inverse of Retrievability.
double DaysUntil(double retrievability, double stability);

// The stability and difficulty after the first answer: S0 = w[G−1],
// D0 = w4 − (G − 3) · w5, within 1 to 10.
double InitialStability(Grade grade);
double InitialDifficulty(Grade grade);
// The difficulty after a later answer: D − w6 · (G − 3), reverted towards
// D0(Good) by w7, within 1 to 10.
double NextDifficulty(double difficulty, Grade grade);
// The stability after a right answer given with chance of recall R:
// S · (1 + e^w8 · (11 − D) · S^(−w9) · (e^(w10 · (1 − R)) − 1)).
double StabilityAfterRecall(double difficulty, double stability, double retrievability);
// The stability after a wrong answer:
// w11 · D^(−w12) · ((S + 1)^w13 − 1) · e^(w14 · (1 − R)).
double StabilityAfterLapse(double difficulty, double stability, double retrievability);

} // namespace Fsrs
