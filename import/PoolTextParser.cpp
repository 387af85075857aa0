/*
 * Reads the lines of a published pool into a PublishedPool. ParsePool finds the body at the last
 * subelement-1 heading and reads the title, period, effective date and stated question counts from
 * the lines above it. It then hands each body line to ReadBodyLine, which works as a small state
 * machine. An open question collects its text and its choices A to D in order until a "~~" line, a
 * heading or the next question closes it. FinishQuestion then files the question under its group,
 * or lists its id as incomplete, unanswered or too long. The parser's members carry this state
 * from line to line, so ParsePool resets them on each call.
 */
#include "PoolTextParser.h"

#include "PoolFormat.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

namespace {

// UTF-8 sequences matched byte for byte: the no-break space is two bytes and each dash three, the
// lengths SpaceAt and DashAt return.
const char* const kNoBreakSpace = "\xC2\xA0";
const char* const kNoBreakHyphen = "\xE2\x80\x91";
const char* const kEnDash = "\xE2\x80\x93";
const char* const kEmDash = "\xE2\x80\x94";

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAlnum(char c) {
    return IsDigit(c) || IsUpper(c) || (c >= 'a' && c <= 'z');
}
char Lower(char c) {
    return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// The pos <= size test keeps compare from throwing; compare clamps the length, so a match cut
// short by the end of s fails.
bool At(const std::string& s, std::size_t pos, const char* what) {
    return pos <= s.size() && s.compare(pos, std::strlen(what), what) == 0;
}

// what must be in lower case, because only s is lowered; running past the end of s is a mismatch.
bool AtIgnoringCase(const std::string& s, std::size_t pos, const char* what) {
    for (std::size_t i = 0; what[i]; ++i)
        if (pos + i >= s.size() || Lower(s[pos + i]) != what[i])
            return false;
    return true;
}

// Length of the space (ASCII, tab or no-break) at pos, or 0.
std::size_t SpaceAt(const std::string& s, std::size_t pos) {
    if (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t'))
        return 1;
    return At(s, pos, kNoBreakSpace) ? 2 : 0;
}

// Length of the dash (hyphen, no-break hyphen, en or em dash) at pos, or 0.
std::size_t DashAt(const std::string& s, std::size_t pos) {
    if (pos < s.size() && s[pos] == '-')
        return 1;
    return At(s, pos, kNoBreakHyphen) || At(s, pos, kEnDash) || At(s, pos, kEmDash) ? 3 : 0;
}

std::size_t SkipSpaces(const std::string& s, std::size_t pos) {
    while (std::size_t n = SpaceAt(s, pos))
        pos += n;
    return pos;
}

// At any position at most one of SpaceAt and DashAt is nonzero, so the sum is the length of that
// one; a mixed run such as " – " is skipped whole.
std::size_t SkipSeparators(const std::string& s, std::size_t pos) {
    for (;;) {
        const std::size_t n = SpaceAt(s, pos) + DashAt(s, pos);
        if (n == 0)
            return pos;
        pos += n;
    }
}

std::string TrimLeft(const std::string& s) {
    return s.substr(SkipSpaces(s, 0));
}

// Removes trailing spaces, and dashes too when with_dashes is set.
std::string TrimRight(std::string s, bool with_dashes = false) {
    for (;;) {
        if (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' ||
                           (with_dashes && s.back() == '-')))
            s.pop_back();
        else if (s.size() >= 2 && At(s, s.size() - 2, kNoBreakSpace))
            s.resize(s.size() - 2);
        else if (with_dashes && s.size() >= 3 && DashAt(s, s.size() - 3) == 3)
            s.resize(s.size() - 3);
        else
            return s;
    }
}

bool IsHeading(const std::string& line) {
    if (line.compare(0, 10, "SUBELEMENT") != 0)
        return false;
    const std::size_t id = SkipSpaces(line, 10);
    // At least one space must follow the word, so "SUBELEMENTT1" fails; "SUBELEMENT T1" passes
    // with id "T1".
    return id > 10 && id + 1 < line.size() && IsUpper(line[id]) && IsDigit(line[id + 1]);
}

std::string HeadingId(const std::string& line) {
    return line.substr(SkipSpaces(line, 10), 2);
}

// "T6A12 (A)", "T6A12(A)"
bool IsQuestionLine(const std::string& line) {
    return line.size() >= 5 && IsUpper(line[0]) && IsDigit(line[1]) && IsUpper(line[2]) &&
           IsDigit(line[3]) && IsDigit(line[4]) && (line.size() == 5 || !IsAlnum(line[5]));
}

// "T1A - Purpose and permissible use", "E1A Frequency privileges"
bool IsGroupLine(const std::string& line) {
    return line.size() >= 3 && IsUpper(line[0]) && IsDigit(line[1]) && IsUpper(line[2]) &&
           (line.size() == 3 || !IsAlnum(line[3]));
}

// Also true for the end marker, so callers test IsEndMarker after it.
bool IsEndOfQuestion(const std::string& line) {
    return line.compare(0, 2, "~~") == 0;
}

// "~~~~End of question pool text~~~~"
bool IsEndMarker(const std::string& line) {
    if (line.compare(0, 3, "~~~") != 0)
        return false;
    // A line of tildes only gives npos here, which AtIgnoringCase rejects.
    const std::size_t text = SkipSpaces(line, line.find_first_not_of('~'));
    return AtIgnoringCase(line, text, "end");
}

// The number written just before word, as in "6 Groups"; -1 when there is none.
int NumberBefore(const std::string& text, const char* word) {
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (!AtIgnoringCase(text, pos, word))
            continue;
        std::size_t end = pos;
        while (end > 0 && text[end - 1] == ' ')
            --end;
        std::size_t start = end;
        while (start > 0 && IsDigit(text[start - 1]))
            --start;
        if (start < end && end - start <= 6)
            return std::stoi(text.substr(start, end - start));
    }
    return -1;
}

std::string ReplaceDashes(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t dash = DashAt(text, i);
        result += dash ? '-' : text[i];
        i += dash ? dash : 1;
    }
    return result;
}

// Only ASCII spaces count: leading ones are dropped and each run shrinks to one.
std::string CollapseSpaces(const std::string& text) {
    std::string result;
    for (char c : text)
        if (c != ' ' || (!result.empty() && result.back() != ' '))
            result += c;
    return result;
}

// Writes "figure T-1" as "Figure T1" and "figure G7-1" as "Figure G7-1", the
// spellings the program finds figures by.
std::string RepairFigures(const std::string& line, char letter) {
    std::string result;
    std::size_t i = 0;
    while (i < line.size()) {
        // The word must start a word, so "configure" is not taken. At least one space must follow
        // it.
        if (AtIgnoringCase(line, i, "figure") && (i == 0 || !IsAlnum(line[i - 1]))) {
            std::size_t pos = SkipSpaces(line, i + 6);
            // With letter 'T', "figure T-1" reaches the 'T', steps over it and the dash to "1",
            // and is written "Figure T1". "figure G7-1" with letter 'G' reads "7", then the dash
            // and "1", and is written "Figure G7-1".
            if (pos > i + 6 && pos < line.size() && line[pos] == letter) {
                pos += 1 + DashAt(line, pos + 1);
                const std::size_t first = pos;
                while (pos < line.size() && IsDigit(line[pos]))
                    ++pos;
                std::string label = line.substr(first, pos - first);
                const std::size_t dash = DashAt(line, pos);
                if (!label.empty() && dash && pos + dash < line.size() &&
                    IsDigit(line[pos + dash])) {
                    label += '-';
                    pos += dash;
                    while (pos < line.size() && IsDigit(line[pos]))
                        label += line[pos++];
                }
                // A label followed by a letter or digit, as in "figure T1a", is copied unchanged.
                if (!label.empty() && (pos == line.size() || !IsAlnum(line[pos]))) {
                    result += std::string("Figure ") + letter + label;
                    i = pos;
                    continue;
                }
            }
        }
        result += line[i++];
    }
    return result;
}

// A choice line of the expected letter: "A. text", also "A.text" and
// "A." with a no-break space. Sets text to what follows the prefix.
bool StartsChoice(const std::string& line, char letter, std::string& text) {
    // Only the expected letter is taken, so choices must come in order. The text after the prefix
    // may be empty.
    if (line.size() < 2 || line[0] != letter || line[1] != '.')
        return false;
    text = TrimLeft(line.substr(2));
    return true;
}

void Append(std::string& text, const std::string& line) {
    if (!text.empty())
        text += '\n';
    text += line;
}

// The characters C's isspace accepts in the "C" locale.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A number as scanf's %Nd reads it, at pos: white space, then a sign and
// digits, width characters at most. Moves pos past it. Looks at a few
// characters only, so that scanning a long line stays linear.
bool ScanNumber(const std::string& text, std::size_t& pos, int width, int& value) {
    std::size_t i = pos;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    int used = 0, digits = 0, sign = 1, number = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        sign = text[i] == '-' ? -1 : 1;
        ++i, ++used;
    }
    for (; used < width && i < text.size() && IsDigit(text[i]); ++i, ++used, ++digits)
        number = number * 10 + (text[i] - '0');
    if (digits == 0)
        return false;
    value = sign * number;
    pos = i;
    return true;
}

bool ScanChar(const std::string& text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

void SkipSpace(const std::string& text, std::size_t& pos) {
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
}

// "7/01/2022" or "July 1, 2024" somewhere in text, as 2022-07-01; empty if none.
std::string IsoDate(const std::string& text) {
    static const char* const months[] = {"january",   "february", "march",    "april",
                                         "may",       "june",     "july",     "august",
                                         "september", "october",  "november", "december"};
    int year = 0, month = 0, day = 0;
    // A date is tried only where a word begins, and the loop stops once a year is found.
    for (std::size_t i = 0; i < text.size() && !year; ++i) {
        if (i > 0 && IsAlnum(text[i - 1]))
            continue;
        int m = 0, d = 0, y = 0;
        std::size_t pos = i;
        // "7/01/2022" gives month 7, day 1, year 2022 and the result "2022-07-01".
        if (IsDigit(text[i]) && ScanNumber(text, pos, 2, m) && ScanChar(text, pos, '/') &&
            ScanNumber(text, pos, 2, d) && ScanChar(text, pos, '/') &&
            ScanNumber(text, pos, 4, y)) {
            month = m, day = d, year = y;
            continue;
        }
        for (int k = 0; k < 12; ++k) {
            if (!AtIgnoringCase(text, i, months[k]))
                continue;
            pos = i + std::strlen(months[k]);
            SkipSpace(text, pos);
            // A month name needs a comma after the day: "July 1, 2024" matches, "July 1 2024" does
            // not.
            if (ScanNumber(text, pos, 2, d) && ScanChar(text, pos, ',')) {
                SkipSpace(text, pos);
                if (ScanNumber(text, pos, 4, y))
                    month = k + 1, day = d, year = y;
            }
        }
    }
    // A date out of range, as in "13/01/2022", yields nothing.
    if (!year || month < 1 || month > 12 || day < 1 || day > 31)
        return std::string();
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
    return iso;
}

// "2022-2026 Technician Class": sets the period's first year and the class.
bool ReadClassLine(const std::string& line, std::string& period, std::string& class_name) {
    // The line must begin with exactly four digits: "2022-2026 Technician Class".
    if (line.size() < 9 || line.find_first_not_of("0123456789") != 4)
        return false;
    std::size_t pos = SkipSpaces(line, 4);
    const std::size_t dash = DashAt(line, pos);
    pos = SkipSpaces(line, pos + dash);
    // The dash, between optional spaces, must be followed by four more digits.
    if (!dash || line.size() < pos + 4 || line.find_first_not_of("0123456789", pos) != pos + 4)
        return false;
    const std::size_t words = SkipSpaces(line, pos + 4);
    const std::size_t word_class = line.find(" Class", words);
    // Words must follow after a space, and " Class" must come somewhere after them.
    if (words == pos + 4 || word_class == std::string::npos)
        return false;
    const std::string before = line.substr(words, word_class - words);
    const std::size_t last_space = before.rfind(' ');
    period = line.substr(0, 4);
    // The word just before " Class" is the class: "2022-2026 Amateur Extra Class" gives "Extra"
    // and period "2022".
    class_name = last_space == std::string::npos ? before : before.substr(last_space + 1);
    return !class_name.empty();
}

} // namespace

PublishedPool PoolTextParser::ParsePool(const std::vector<std::string>& lines) {
    pool = PublishedPool();
    question.reset();
    ended = after_stub = false;

    // The pool's own first heading is the last heading of a subelement 1: the
    // errata and the syllabus come before it.
    bool found = false;
    // Every line is checked and the last match wins, because errata and syllabus carry
    // subelement-1 headings of their own. The letter of that heading is the pool's letter.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = TrimLeft(lines[i]);
        if (IsHeading(line) && HeadingId(line)[1] == '1') {
            pool.body_line = i;
            pool.letter = HeadingId(line)[0];
            found = true;
        }
    }
    if (!found)
        throw std::runtime_error("not a question pool: it has no SUBELEMENT heading");

    ReadTitlePage(lines);
    // Lines are trimmed on the right here and on the left in ReadBodyLine. Reading stops at the
    // end marker.
    for (std::size_t i = pool.body_line; i < lines.size() && !ended; ++i)
        ReadBodyLine(TrimRight(lines[i]));
    if (question)
        FinishQuestion();
    if (pool.QuestionCount() == 0)
        throw std::runtime_error("not a question pool: it has no questions");
    // The pool is moved out, and the next call starts by resetting it.
    return std::move(pool);
}

// Before the body: the title with class and period, the effective date, and
// the syllabus headings, which end with the number of questions in the pool.
void PoolTextParser::ReadTitlePage(const std::vector<std::string>& lines) {
    syllabus_questions.clear();
    // A count is taken from the text after the bracket: "] 66 Questions" gives 66. A later heading
    // with the same id replaces an earlier one.
    for (std::size_t i = 0; i < pool.body_line; ++i) {
        const std::string line = TrimRight(TrimLeft(lines[i]));
        if (IsHeading(line)) {
            const std::size_t close = line.find(']');
            if (close != std::string::npos && NumberBefore(line.substr(close), "question") >= 0)
                syllabus_questions[HeadingId(line)] = NumberBefore(line.substr(close), "question");
        }
    }
    // The title block stands just before the body; errata further up say much the same.
    for (std::size_t i = pool.body_line; i-- > 0;) {
        const std::string line = TrimRight(TrimLeft(lines[i]));
        // Walking up from the body, the class line and the "effective" line nearest to it win, and
        // each field is filled once. A line whose date cannot be read leaves effective empty, so
        // lines further up are still tried.
        if (pool.class_name.empty())
            ReadClassLine(line, pool.period, pool.class_name);
        if (pool.effective.empty() && AtIgnoringCase(line, 0, "effective"))
            pool.effective = IsoDate(line);
    }
}

void PoolTextParser::ReadBodyLine(const std::string& line) {
    const std::string text = TrimLeft(line);
    // An open question gets the line first; when it hands the line back, the question has been
    // finished, and the line is classified below.
    if (question && ContinueQuestion(text))
        return;
    if (text.empty())
        return;
    // Only the first nonblank line after a withdrawn stub is checked. A "~~" there closes the stub
    // and is dropped, but an end marker still ends the pool.
    if (after_stub) {
        after_stub = false;
        if (IsEndOfQuestion(text) && !IsEndMarker(text))
            return;
    }
    if (IsEndMarker(text)) {
        ended = true; // the note about the figure pages follows
    } else if (IsHeading(text)) {
        StartSubelement(text);
    } else if (IsQuestionLine(text)) {
        StartQuestion(text);
    } else if (IsGroupLine(text)) {
        group_letter = text[2];
        // "T1A - Purpose and permissible use" gives letter 'A' and title "Purpose and permissible
        // use".
        group_title = PoolFormat::Shortened(TrimRight(text.substr(SkipSeparators(text, 3))),
                                            PoolFormat::kLongestTitle);
    } else {
        // Lines of no known kind are kept in pool.ignored instead of being dropped.
        pool.ignored.push_back(text);
    }
}

// Takes the line into the open question, or closes the question and returns
// false when the line belongs to what follows it.
bool PoolTextParser::ContinueQuestion(const std::string& line) {
    if (line.empty())
        return true;
    if (IsEndOfQuestion(line)) {
        FinishQuestion();
        // The end marker is handed back, so that ReadBodyLine sets ended.
        return !IsEndMarker(line);
    }
    std::string text;
    if (part < 4 && StartsChoice(line, static_cast<char>('A' + part), text)) {
        question->choice[part++] = RepairFigures(text, pool.letter);
        return true;
    }
    // A question may lack its "~~" before the next one starts.
    if (IsHeading(line) || IsQuestionLine(line) || (part == 4 && IsGroupLine(line))) {
        FinishQuestion();
        return false;
    }
    // A continuation line joins the question text before choice A, and after that the last choice
    // read.
    Append(part == 0 ? question->text : question->choice[part - 1],
           RepairFigures(line, pool.letter));
    return true;
}

// "SUBELEMENT T1 – COMMISSION’S RULES - [6 Exam Questions - 6 Groups]"
void PoolTextParser::StartSubelement(const std::string& line) {
    if (question)
        FinishQuestion();
    PublishedPool::Subelement subelement;
    subelement.id = HeadingId(line);
    // The title starts after the id and any separators and ends at '['. Trailing dashes are
    // trimmed with it.
    const std::size_t title = SkipSeparators(line, SkipSpaces(line, 10) + 2);
    const std::size_t open = line.find('[', title);
    subelement.title = PoolFormat::Shortened(
        TrimRight(line.substr(title, open == std::string::npos ? std::string::npos : open - title),
                  true),
        PoolFormat::kLongestTitle);
    if (open != std::string::npos) {
        const std::size_t close = line.find(']', open);
        // "[6 Exam Questions – 6 Groups]" becomes "[6 Exam Questions - 6 Groups]" with
        // stated_groups 6. A missing ']' is added.
        subelement.counts = CollapseSpaces(ReplaceDashes(
            line.substr(open, close == std::string::npos ? std::string::npos : close + 1 - open)));
        if (close == std::string::npos)
            subelement.counts += ']';
        subelement.stated_groups = NumberBefore(subelement.counts, "group");
    }
    const auto stated = syllabus_questions.find(subelement.id);
    if (stated != syllabus_questions.end())
        subelement.stated_questions = stated->second;
    pool.subelement.push_back(std::move(subelement));
    // Reset, so that a group title from the previous subelement is never attached here.
    group_letter = 0;
}

// "T1A01 (C) [97.1]", or a withdrawn one: "G1A04  Question Deleted (section not renumbered)"
void PoolTextParser::StartQuestion(const std::string& line) {
    // Body reading starts at a heading line, so a subelement exists before any question.
    PublishedPool::Subelement& subelement = pool.subelement.back();
    const std::string id = line.substr(0, 5);
    const std::string rest = TrimRight(TrimLeft(line.substr(5)));
    std::string lower;
    for (char c : rest)
        lower += Lower(c);
    // Any of the three words, in any case, anywhere after the id marks a withdrawn question. Its
    // id is listed, and no question is opened for it.
    if (lower.find("deleted") != std::string::npos || lower.find("removed") != std::string::npos ||
        lower.find("withdrawn") != std::string::npos) {
        subelement.withdrawn.push_back(id);
        after_stub = true;
        return;
    }

    question = std::make_unique<PublishedPool::Question>();
    part = 0;
    question->id = id;
    question->reference = rest;
    // The letter stands in parentheses before any bracketed rule reference,
    // which may hold parentheses of its own: "(A)[97.119(a)]".
    const std::size_t paren = rest.find('(');
    // A missing '[' gives npos, so any parenthesis then qualifies. "(C) [97.1]" gives answer 'C'
    // and reference "[97.1]". Without a letter, correct stays as constructed and the reference
    // holds the whole rest.
    if (paren != std::string::npos && paren < rest.find('[') && paren + 2 < rest.size() &&
        rest[paren + 1] >= 'A' && rest[paren + 1] <= 'D' && rest[paren + 2] == ')') {
        question->correct = rest[paren + 1];
        question->reference = TrimLeft(rest.substr(paren + 3));
    }
}

void PoolTextParser::FinishQuestion() {
    // Moved out first, so no question is left open on any of the paths below.
    const std::unique_ptr<PublishedPool::Question> finished = std::move(question);
    PublishedPool::Subelement& subelement = pool.subelement.back();
    bool complete = part == 4 && !finished->text.empty();
    for (const std::string& choice : finished->choice)
        complete = complete && !choice.empty();
    // The tests run in order, and a question that fails one is listed by id under that one list
    // only and is then dropped.
    if (!complete) {
        subelement.incomplete.push_back(finished->id);
        return;
    }
    if (!finished->correct) {
        subelement.no_answer.push_back(finished->id);
        return;
    }
    bool too_long = PoolFormat::Characters(finished->text) > PoolFormat::kLongestQuestion;
    for (const std::string& choice : finished->choice)
        too_long = too_long || PoolFormat::Characters(choice) > PoolFormat::kLongestChoice;
    if (too_long) {
        subelement.too_long.push_back(finished->id);
        return;
    }
    // The figure the program will look up for this question.
    finished->figure = PoolFormat::FigureReference(finished->text, std::string(1, pool.letter));

    const char letter = finished->id[2];
    // A new group starts each time the third id character differs from the last group's letter. It
    // gets the title of the last group line only if that line had the same letter.
    if (subelement.group.empty() || subelement.group.back().letter != letter) {
        PublishedPool::Group group;
        group.letter = letter;
        if (group_letter == letter)
            group.title = group_title;
        subelement.group.push_back(std::move(group));
    }
    subelement.group.back().question.push_back(std::move(*finished));
}
