#pragma once

#include "PublishedPool.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Reads the text of a published pool. The pool body starts at the last
// heading of subelement 1, after errata sheets and a syllabus that look much
// like it; it ends at the end-of-pool marker. Withdrawn questions are left
// out, and what the program's reader would not accept is repaired: choice
// prefixes without their space, figure references spelled "figure T-1".
class PoolTextParser {
public:
    // Throws std::runtime_error when the lines hold no question pool.
    PublishedPool ParsePool(const std::vector<std::string>& lines);

private:
    void ReadTitlePage(const std::vector<std::string>& lines);
    void ReadBodyLine(const std::string& line);
    bool ContinueQuestion(const std::string& line);
    void StartSubelement(const std::string& line);
    void StartQuestion(const std::string& line);
    void FinishQuestion();

    PublishedPool pool;
    std::unique_ptr<PublishedPool::Question> question; // the open question, or null
    int part = 0;            // of the open question: 0 its text, 1 to 4 choices A to D
    char group_letter = 0;   // of the last group title line
    std::string group_title; // the title on that line
    bool after_stub = false; // a withdrawn question's "~~" may follow
    bool ended = false;      // the end-of-pool marker has been read
    std::map<std::string, int> syllabus_questions; // questions per subelement id
};
