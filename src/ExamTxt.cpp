#include "ExamTxt.h"

#include "GuardedFile.h"
#include "PoolFormat.h"

#include <istream>
#include <stdexcept>
#include <streambuf>
#include <string_view>

namespace {

// Lets the line reading run over the file's content in memory, without
// copying it once more into a string stream.
class ContentBuffer : public std::streambuf {
public:
    explicit ContentBuffer(std::string& content) {
        char* begin = content.data();
        setg(begin, begin, begin + content.size());
    }
};

// Reads one line; a CR before its LF is not part of it.
bool ReadLine(std::istream& infile, std::string& line) {
    if (!std::getline(infile, line))
        return false;
    if (!infile.eof() && !line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// Through string_view, so that the comparison is inlined: it runs several
// times for every line of a pool.
bool StartsWith(const std::string& str, std::string_view prefix) {
    return std::string_view(str).substr(0, prefix.size()) == prefix;
}

bool IsBlank(const std::string& str) {
    return str.find_first_not_of(' ') == std::string::npos;
}

// Appends str from position `from` on, without the spaces it starts with
// there; in place, as this runs for nearly every line of a pool.
void AppendTrimmed(std::string& out, const std::string& str, std::size_t from = 0) {
    const std::size_t start = str.find_first_not_of(' ', from);
    if (start != std::string::npos)
        out.append(str, start, std::string::npos);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A header line's value is what follows its first "=", or the whole line.
std::string HeaderValue(std::istream& infile) {
    std::string line;
    if (!ReadLine(infile, line))
        return std::string();
    const std::size_t eq = line.find('=');
    return eq == std::string::npos ? line : line.substr(eq + 1);
}

// Collects the continuation lines of a choice into text until a line for which
// is_end holds, which is left in line. Blank lines are skipped. Returns false
// when the file ends first.
template <typename IsEnd>
bool ReadChoice(std::istream& infile, std::string& text, std::string& line, IsEnd is_end) {
    while (ReadLine(infile, line)) {
        if (is_end(line))
            return true;
        if (IsBlank(line))
            continue;
        text += '\n';
        AppendTrimmed(text, line);
    }
    return false;
}

// The text of a choice line after its two-character prefix ("A.", "D-").
std::string ChoiceText(const std::string& line) {
    std::string text;
    AppendTrimmed(text, line, 2);
    return text;
}

// A pool with a text longer than the program lays out in a moment is
// refused: the importer never writes one.
void CheckLength(const std::string& text, std::size_t most, const std::string& what) {
    if (text.size() > most && PoolFormat::Characters(text) > most)
        throw std::runtime_error(what + " is longer than " + std::to_string(most) +
                                 " characters, more than a pool may hold");
}

} // namespace

ExamTxt::ExamTxt() = default;

Exam& ExamTxt::readTxtFile(const std::string& filename) {
    // Read whole and within its limit first, so that a FIFO, a device or a
    // file of gigabytes is refused before any of it is parsed.
    std::string content = GuardedFile::Read(filename, GuardedFile::kTextLimit);
    ContentBuffer buffer(content);
    std::istream infile(&buffer);

    exam = std::make_unique<Exam>();
    subelement.reset();
    topic.reset();
    exam->date = HeaderValue(infile);
    exam->year = HeaderValue(infile);
    exam->name = HeaderValue(infile);
    exam->letter = exam->name.substr(0, 1);

    std::string str;
    while (GetNextSubelement(infile, str)) {
        DoSubelementCleanup();
        if (exam->subelement.size() >= PoolFormat::kMostSubelements)
            throw std::runtime_error("it has more than " +
                                     std::to_string(PoolFormat::kMostSubelements) +
                                     " subelements, more than a pool may hold");
        subelement = std::make_unique<Subelement>();
        GetSubelementInfo(*subelement, str);
        CheckLength(subelement->name, PoolFormat::kLongestTitle,
                    "the title of subelement " + exam->letter + subelement->number);
        while (GetNextQuestion(infile, str))
            ReadQuestion(infile, str);
        if (!IsSubelement(str))
            break; // end of file
    }
    DoSubelementCleanup();
    return *exam;
}

bool ExamTxt::GetNextSubelement(std::istream& infile, std::string& str) {
    while (str.empty()) {
        if (!ReadLine(infile, str))
            return false;
    }
    if (!IsSubelement(str))
        return false;
    // The heading runs on until it holds its closing "]". Only the new line is
    // searched, so that a heading that never closes costs one pass, not one
    // pass per line.
    bool closed = str.find(PoolFormat::kHeadingEnd) != std::string::npos;
    std::string line;
    while (!closed && ReadLine(infile, line)) {
        if (IsBlank(line))
            continue;
        str += ' ';
        AppendTrimmed(str, line);
        closed = line.find(PoolFormat::kHeadingEnd) != std::string::npos;
    }
    return true;
}

bool ExamTxt::IsSubelement(const std::string& str) const {
    return StartsWith(str, PoolFormat::kSubelement);
}

void ExamTxt::GetSubelementInfo(Subelement& a_subelement, const std::string& a_str) const {
    std::size_t digit = 0;
    while (digit < a_str.size() && !IsDigit(a_str[digit]))
        ++digit;
    if (digit == a_str.size())
        return;
    a_subelement.number = a_str.substr(digit, 1);

    std::size_t start = digit + 1;
    while (start < a_str.size() && (a_str[start] == ' ' || a_str[start] == '-'))
        ++start;
    const std::size_t end = a_str.find_first_of(PoolFormat::kNameEnds, start);
    if (end == std::string::npos) {
        a_subelement.name = a_str.substr(start);
    } else {
        a_subelement.name = a_str.substr(start, end - start);
        const std::size_t last = a_subelement.name.find_last_not_of(' ');
        a_subelement.name.erase(last == std::string::npos ? 0 : last + 1);
    }
    // A heading without a title still needs a name the user can pick.
    if (a_subelement.name.empty())
        a_subelement.name = exam->letter + a_subelement.number;
}

bool ExamTxt::GetNextQuestion(std::istream& infile, std::string& str) {
    while (ReadLine(infile, str)) {
        if (IsQuestion(str))
            return true;
        if (IsSubelement(str))
            return false;
    }
    str.clear();
    return false;
}

bool ExamTxt::IsQuestion(const std::string& str) const {
    return PoolFormat::IsQuestionLine(str);
}

bool ExamTxt::IsNewTopic(const Topic* a_topic, const std::string& str) const {
    return a_topic == nullptr || a_topic->area.empty() || str[2] != a_topic->area[0];
}

void ExamTxt::ReadQuestion(std::istream& infile, const std::string& question_line) {
    if (IsNewTopic(topic.get(), question_line)) {
        DoTopicCleanup();
        topic = std::make_unique<Topic>();
        // The groups of the published pools hold 8 to 15 questions: room for
        // 16 spares the vector the regrowths that would move them all again.
        topic->question.reserve(16);
        topic->area = question_line.substr(2, 1);
    }

    Question question;
    question.number = question_line.substr(3, 2);
    question.name = exam->letter + subelement->number + topic->area + question.number;
    const std::size_t paren = question_line.find('(');
    const char correct_letter = paren == std::string::npos         ? question_line[0]
                                : paren + 1 < question_line.size() ? question_line[paren + 1]
                                                                   : '\0';

    // The question text runs up to choice A; a question cut off before its
    // choice D begins is dropped, so every question has four choices.
    std::string& line = line_buffer;
    bool first_line = true;
    for (;;) {
        if (!ReadLine(infile, line))
            return;
        if (StartsWith(line, PoolFormat::kChoice[0]))
            break;
        if (IsBlank(line))
            continue;
        if (first_line) {
            question.value = line;
            first_line = false;
        } else {
            question.value += '\n';
            AppendTrimmed(question.value, line);
        }
    }

    CheckLength(question.value, PoolFormat::kLongestQuestion,
                "the text of question " + question.name);
    question.figure = PoolFormat::FigureReference(question.value, exam->letter);

    question.choice.reserve(4);
    for (int c = 0; c < 3; ++c) {
        std::string text = ChoiceText(line);
        const bool last = c == 2;
        const char* prefix = PoolFormat::kChoice[c + 1];
        const bool complete = ReadChoice(infile, text, line, [prefix, last](const std::string& l) {
            return StartsWith(l, prefix) || (last && StartsWith(l, PoolFormat::kFixedLastChoice));
        });
        if (!complete)
            return;
        CheckLength(text, PoolFormat::kLongestChoice, "a choice of question " + question.name);
        if (correct_letter == 'A' + c)
            question.answer = text;
        question.choice.push_back(std::move(text));
    }

    const bool d_static = StartsWith(line, PoolFormat::kFixedLastChoice);
    std::string text = ChoiceText(line);
    // The end of the file also ends it.
    ReadChoice(infile, text, line, PoolFormat::IsEndOfQuestion);
    CheckLength(text, PoolFormat::kLongestChoice, "a choice of question " + question.name);
    if (correct_letter == 'D')
        question.answer = text;
    question.choice.push_back(std::move(text));

    question.shuffle_choices(d_static);
    ++topic->question_num;
    topic->question.push_back(std::move(question));
}

void ExamTxt::DoTopicCleanup() {
    if (!topic)
        return;
    // A topic whose only question was cut off by the end of the file is left out.
    if (topic->question_num > 0 && subelement) {
        subelement->question_num += topic->question_num;
        subelement->topic.push_back(std::move(*topic));
    }
    topic.reset();
}

void ExamTxt::DoSubelementCleanup() {
    if (!subelement)
        return;
    DoTopicCleanup();
    exam->question_num += subelement->question_num;
    exam->subelement.push_back(std::move(*subelement));
    subelement.reset();
}
