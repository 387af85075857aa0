/*
 * Builds a question pool as one string, by walking a fixed table of subelements and their
 * per-group question counts. Each copy gets its own Random, seeded with the copy number plus one,
 * so the same `copies` always gives the same bytes. For each subelement it writes a heading, then
 * a heading line per group, then that group's questions. AppendText and AppendQuestion share that
 * one Random, so the order of their calls decides every later byte.
 */
#include "PoolGenerator.h"

#include <cstdint>
#include <vector>

namespace {

// The shape of the largest published pool: subelements in file order, each
// with the number of questions in every one of its groups.
struct SubelementShape {
    char digit;
    std::vector<int> groups;
};
// Ten subelements and 50 groups in all; a subelement's group letters run from A, so the longest
// rows here reach H.
const SubelementShape kShape[] = {
    {'1', {11, 11, 12, 12, 11, 11}},
    {'2', {12, 12, 12, 11, 13}},
    {'3', {14, 13, 12}},
    {'4', {11, 11, 14, 13, 14}},
    {'5', {13, 12, 12, 12}},
    {'6', {12, 11, 11, 11, 12, 11}},
    {'7', {11, 12, 11, 15, 11, 14, 12, 13}},
    {'8', {11, 11, 15, 11}},
    {'9', {12, 11, 14, 12, 10, 12, 11, 11}},
    {'0', {12}},
};

const char* const kWords[] = {
    "antenna",  "impedance", "frequency", "signal",  "the",          "of",        "a",
    "which",    "is",        "what",      "circuit", "resistor",     "capacitor", "band",
    "power",    "station",   "operator",  "phase",   "amplifier",    "filter",    "when",
    "used",     "to",        "in",        "for",     "transmission", "line",      "voltage",
    "current",  "ohms",      "MHz",       "kHz",     "watts",        "and",       "feed",
    "point",    "loss",      "gain",      "noise",   "mode",         "digital",   "carrier",
    "sideband", "license",   "control",   "rules",   "emission",     "bandwidth", "on",
};
// A few characters beyond ASCII, as the published pools have.
const char* const kWideWords[] = {"\u03A9", "\u00B5F", "climber\u2019s", "3\u201330"};

// A small generator of its own, so that every machine writes the same pool.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}
    std::uint64_t Next() {
        // splitmix64
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Inclusive on both ends and needs high >= low: Between(0, 3) is Next() % 4, so 0 to 3.
    int Between(int low, int high) { return low + static_cast<int>(Next() % (high - low + 1)); }

private:
    std::uint64_t state;
};

// Words up to about `length` characters.
void AppendText(std::string& out, Random& random, int length) {
    const std::size_t start = out.size();
    const int word_count = sizeof(kWords) / sizeof(kWords[0]);
    // Stops once at least `length` bytes are added, so the last word may run past it; a length of
    // zero or less adds nothing.
    while (static_cast<int>(out.size() - start) < length) {
        if (out.size() > start)
            out += ' ';
        // About one word in forty is a wide word, and those are several UTF-8 bytes each, so
        // `length` counts bytes, not characters.
        if (random.Between(0, 39) == 0)
            out += kWideWords[random.Between(0, 3)];
        else
            out += kWords[random.Between(0, word_count - 1)];
    }
}

// Expects n from 0 to 99: 7 gives "07", and 12 gives "12".
void AppendTwoDigits(std::string& out, int n) {
    out += static_cast<char>('0' + n / 10);
    out += static_cast<char>('0' + n % 10);
}

void AppendQuestion(std::string& out, Random& random, const std::string& id) {
    // The answer letter is drawn alone; the choice texts below do not depend on it.
    const char answer = static_cast<char>('A' + random.Between(0, 3));
    out += id + " (" + answer + ")";
    if (random.Between(0, 4) == 0)
        out += " [97.3]";
    out += '\n';
    // Line lengths as in the published pool: questions about 83 characters,
    // choices about 43.
    if (random.Between(0, 21) == 0)
        out += "Which point on Figure E5-1 shows ";
    AppendText(out, random, random.Between(22, 126));
    out += "?\n";
    for (char letter = 'A'; letter <= 'D'; ++letter) {
        out += letter;
        out += ". ";
        AppendText(out, random, random.Between(2, 72));
        out += '\n';
    }
    out += "~~\n\n";
}

} // namespace

std::string GeneratePool(int copies) {
    std::string out = "Effective=2024-07-01\nPeriod=2024\nName=Extra\n\n";
    for (int copy = 0; copy < copies; ++copy) {
        // A fresh seed per copy gives each repeat new text while keeping the output the same from
        // run to run.
        Random random(static_cast<std::uint64_t>(copy) + 1);
        for (const SubelementShape& sub : kShape) {
            const int groups = static_cast<int>(sub.groups.size());
            out += std::string("SUBELEMENT E") + sub.digit + " - ";
            AppendText(out, random, 20);
            // The group count fills both places in the heading.
            out += " [" + std::to_string(groups) + " Exam Questions - " + std::to_string(groups) +
                   " Groups]\n\n\n";
            for (int g = 0; g < groups; ++g) {
                // Group g is named by the subelement's digit and the letter 'A' + g, so g = 2 in
                // subelement 3 gives "E3C".
                const std::string group = std::string("E") + sub.digit + static_cast<char>('A' + g);
                out += group + ' ';
                AppendText(out, random, 124);
                out += "\n\n";
                for (int q = 1; q <= sub.groups[g]; ++q) {
                    std::string id = group;
                    AppendTwoDigits(id, q);
                    AppendQuestion(out, random, id);
                }
            }
        }
    }
    return out;
}
