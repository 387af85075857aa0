#pragma once

// Small pools written as text, for the reader's tests.

#include "Exam.h"

#include <string>

// The three header lines of a pool named Kestrel (pool letter K) and an empty line.
extern const char* const kHeader;

// Reads content as a pool file.
Exam ReadPool(const std::string& content);

// One question block with the correct letter A and four plain choices.
std::string Block(const std::string& id, const std::string& text = "Question text?");
