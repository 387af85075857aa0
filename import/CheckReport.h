#pragma once

#include "PublishedPool.h"

#include <map>
#include <string>
#include <vector>

// The report of zorvane-import --check: per subelement the groups and
// questions found against the counts the headings state, then the questions
// left out and the figures with where their images are.
class CheckReport {
public:
    explicit CheckReport(const PublishedPool& pool);

    // Where the image of a figure is, e.g. "image in the document"; figures
    // without one are reported as missing.
    void SetImage(const std::string& figure, const std::string& where);
    void AddProblem(const std::string& problem) { problems += "  " + problem + "\n"; }
    // Why the program could not use the pool: the report ends with them.
    void SetFaults(const std::vector<std::string>& pool_faults) { faults = pool_faults; }

    std::string FormatReport() const;

private:
    const PublishedPool& pool;
    std::map<std::string, std::string> images;
    std::string problems;
    std::vector<std::string> faults;
};
