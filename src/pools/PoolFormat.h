#pragma once

#include <cstddef>
#include <string>

// The pool file: what the program reads (ExamTxt) and zorvane-import writes
// (PoolWriter). A header of three lines, "SUBELEMENT" headings, question
// lines, choices "A. " to "D. ", and "~~" after each question, in UTF-8.
// Both sides take the format's markers and rules from here.
namespace PoolFormat {

// The header's three lines, in this order. The reader takes what follows the
// first "=" of each line, whatever stands before it.
constexpr const char* kEffective = "Effective=";
constexpr const char* kPeriod = "Period=";
constexpr const char* kName = "Name=";

// A heading begins with this word in the first column; it runs on over the
// following lines until it holds a "]".
constexpr const char* kSubelement = "SUBELEMENT";
constexpr char kHeadingEnd = ']';
// A subelement's name ends at the first of these after its digit.
constexpr const char* kNameEnds = "[-";

// The prefixes of the four choices. Choice D written with kFixedLastChoice
// keeps the last place when the choices are shuffled.
constexpr const char* kChoice[4] = {"A. ", "B. ", "C. ", "D. "};
constexpr const char* kFixedLastChoice = "D- ";
// Ends a question, also after spaces.
constexpr const char* kEndOfQuestion = "~~";
// A text's further lines are indented, so that none is taken for a choice
// or an end mark; the reader removes the spaces again.
constexpr const char* kContinuation = "   ";

// The longest texts, in characters, that a pool may hold: the program lays
// each out in a moment, and refuses a pool with a longer one when it reads
// it; the importer shortens a longer title and leaves out a question with a
// longer text or choice. The published pools' longest are a fraction of these.
constexpr std::size_t kLongestTitle = 200;     // of a subelement or a group
constexpr std::size_t kLongestQuestion = 2000; // a question's text
constexpr std::size_t kLongestChoice = 1000;   // each of its choices
// The most subelements a pool may hold: each is a line of the format
// dialog and a row of the Progress window. A published pool has ten.
constexpr std::size_t kMostSubelements = 100;
// The number of characters of UTF-8 text (its bytes that begin one).
std::size_t Characters(const std::string& text);
// The text cut to at most `most` characters, the last of them an ellipsis
// when it was longer.
std::string Shortened(const std::string& text, std::size_t most);

// A question line begins with the question's name: a letter, a digit, a
// letter and two digits, as in "T1A01" (any case).
bool IsQuestionLine(const std::string& line);
bool IsEndOfQuestion(const std::string& line);
// The figure a question's text refers to in a pool of this letter: "Figure
// T1" gives T1, "Figure G7-1" gives G7-1 (two characters after the letter,
// four when the third is a dash); empty when the text names none.
std::string FigureReference(const std::string& text, const std::string& letter);

// The length of the UTF-8 sequence at text[at] and the character it encodes
// in code, or 0 when the bytes there are not a well-formed sequence (no
// overlong forms, no surrogates, nothing beyond U+10FFFF).
std::size_t DecodeUtf8(const std::string& text, std::size_t at, char32_t& code);
// Appends a character; one that Unicode does not allow becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t code);
// Whether text from its offset on is well-formed UTF-8.
bool IsUtf8(const std::string& text, std::size_t from = 0);

} // namespace PoolFormat
