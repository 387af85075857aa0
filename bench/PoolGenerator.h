#pragma once

#include <string>

// Writes a question pool in the program's file format with the shape of the
// largest published pool (ten subelements, 50 groups, 599 questions, about
// 170 kB), filled with made-up text of the same line lengths. A pool of
// `copies` times the size repeats the ten subelements that many times, each
// time with fresh text; question names then repeat, as a pool file cannot
// name more than one question per letter, digit, letter and two digits.
// The same arguments always give the same bytes.
std::string GeneratePool(int copies);
