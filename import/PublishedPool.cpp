/*
 * Counts and checks a pool read from a publication, and lists its figures in the pool's own order.
 * Faults compares each subelement's groups and questions against the counts its heading and
 * syllabus state, and looks for question names the program would confuse. Figures gathers every
 * figure the questions name, once each, and sorts them with FigureOrder, whose key is built by
 * FigureKey.
 */
#include "PublishedPool.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

int PublishedPool::GroupCount() const {
    int count = 0;
    for (const Subelement& sub : subelement)
        count += static_cast<int>(sub.group.size());
    return count;
}

int PublishedPool::QuestionCount() const {
    int count = 0;
    for (const Subelement& sub : subelement)
        for (const Group& group : sub.group)
            count += static_cast<int>(group.question.size());
    return count;
}

namespace {

// Half or twice what is stated is no longer an erratum's difference.
bool Far(int found, int stated) {
    // A negative stated count is never far. With 10 stated, 21 or 4 found is far, while 20 or 5 is
    // not.
    return stated >= 0 && (found > 2 * stated || 2 * found < stated);
}

} // namespace

std::vector<std::string> PublishedPool::Faults() const {
    std::vector<std::string> faults;
    std::set<std::string> names;
    std::string first_repeated;
    int repeated = 0;
    for (const Subelement& sub : subelement) {
        int questions = 0;
        for (const Group& group : sub.group) {
            for (const Question& question : group.question) {
                // The name as the program makes it: pool letter, the
                // heading's digit, the group's letter, the number.
                const std::string name = std::string(1, letter) + sub.id.substr(1, 1) +
                                         group.letter + question.id.substr(3);
                // Only the first repeat records its name; repeated counts every later one too, so
                // three copies of one name give 2 repeats.
                if (!names.insert(name).second && repeated++ == 0)
                    first_repeated = name;
            }
            questions += static_cast<int>(group.question.size());
        }
        const int groups = static_cast<int>(sub.group.size());
        if (Far(groups, sub.stated_groups))
            faults.push_back("subelement " + sub.id + " has " + std::to_string(groups) +
                             " groups where its heading states " +
                             std::to_string(sub.stated_groups));
        if (Far(questions, sub.stated_questions))
            faults.push_back("subelement " + sub.id + " has " + std::to_string(questions) +
                             " questions where the syllabus states " +
                             std::to_string(sub.stated_questions));
    }
    // Put first, because repeated names matter more than counts that differ.
    if (repeated > 0)
        faults.insert(faults.begin(),
                      "the question name " + first_repeated +
                          (repeated == 1 ? " is given twice"
                                         : " and others are given more than once (" +
                                               std::to_string(repeated) + " repeats)") +
                          "; the program tells questions apart by their names");
    return faults;
}

std::vector<std::string> PublishedPool::Figures() const {
    std::set<std::string> seen;
    for (const Subelement& sub : subelement)
        for (const Group& group : sub.group)
            for (const Question& question : group.question)
                if (!question.figure.empty())
                    seen.insert(question.figure);
    // The set removes duplicates but keeps plain string order, which puts "G0-1" before "G7-1" and
    // "G7-12" before "G7-2"; FigureOrder puts them the other way round.
    std::vector<std::string> figures(seen.begin(), seen.end());
    std::sort(figures.begin(), figures.end(), FigureOrder);
    return figures;
}

namespace {

// "G7-1" gives (7, 1); "T1" gives (1, 0). Subelement 0 comes after 9, as in the pool.
std::tuple<int, int, std::string> FigureKey(const std::string& figure) {
    // "G0-3" gives subelement 10, so it sorts after every figure of subelements 1 to 9.
    int subelement = figure.size() > 1 ? figure[1] - '0' : 0;
    if (subelement == 0)
        subelement = 10;
    const std::size_t dash = figure.find('-');
    // A number read as an integer sorts 2 before 12; the full name breaks ties between otherwise
    // equal keys.
    const int number = dash == std::string::npos ? 0 : std::atoi(figure.c_str() + dash + 1);
    return {subelement, number, figure};
}

} // namespace

bool PublishedPool::FigureOrder(const std::string& a, const std::string& b) {
    return FigureKey(a) < FigureKey(b);
}
