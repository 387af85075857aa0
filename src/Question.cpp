#include "Question.h"

#include "utils.h"

Question::Question(const std::string& question_name) : name(question_name) {}

bool Question::operator<(const Question& other) const {
    // The pool letter first: so the order stays strict (usable by sorted
    // containers) for names that do not start with one.
    const int letter = name.compare(0, 1, other.name, 0, 1);
    if (letter != 0)
        return letter < 0;
    const bool a0 = name.size() > 1 && name[1] == '0';
    const bool b0 = other.name.size() > 1 && other.name[1] == '0';
    if (a0 != b0)
        return b0;
    return name < other.name;
}

void Question::shuffle_choices(bool d_static) {
    std::size_t n = choice.size();
    if (d_static && n > 0)
        --n;
    ShuffleFirst(choice, n);
}
