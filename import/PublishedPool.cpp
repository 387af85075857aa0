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

std::vector<std::string> PublishedPool::Figures() const {
    std::set<std::string> seen;
    for (const Subelement& sub : subelement)
        for (const Group& group : sub.group)
            for (const Question& question : group.question)
                if (!question.figure.empty())
                    seen.insert(question.figure);
    std::vector<std::string> figures(seen.begin(), seen.end());
    std::sort(figures.begin(), figures.end(), FigureOrder);
    return figures;
}

namespace {

// "G7-1" gives (7, 1); "T1" gives (1, 0). Subelement 0 comes after 9, as in the pool.
std::tuple<int, int, std::string> FigureKey(const std::string& figure) {
    int subelement = figure.size() > 1 ? figure[1] - '0' : 0;
    if (subelement == 0)
        subelement = 10;
    const std::size_t dash = figure.find('-');
    const int number = dash == std::string::npos ? 0 : std::atoi(figure.c_str() + dash + 1);
    return {subelement, number, figure};
}

} // namespace

bool PublishedPool::FigureOrder(const std::string& a, const std::string& b) {
    return FigureKey(a) < FigureKey(b);
}
