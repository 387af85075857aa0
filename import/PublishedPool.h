#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// A question pool as the committee publishes it, read and repaired: the pool
// body, and what the title page and syllabus say about it.
class PublishedPool {
public:
    struct Question {
        std::string id;                    // e.g. T1A01
        char correct = 0;                  // 'A' to 'D'; 0 when the question line names none
        std::string reference;             // e.g. [97.1]; may be empty
        std::string text;                  // lines joined with "\n"
        std::array<std::string, 4> choice; // A to D, lines joined with "\n"
        std::string figure;                // e.g. T1 or G7-1, the name the program looks up
    };

    struct Group {
        char letter = 0; // the third character of its question ids
        std::string title;
        std::vector<Question> question;
    };

    struct Subelement {
        std::string id; // e.g. T1
        std::string title;
        std::string counts;        // the heading's bracket, e.g. [6 Exam Questions - 6 Groups]
        int stated_groups = -1;    // as the heading says; -1 when it does not
        int stated_questions = -1; // as the syllabus says; -1 when it does not
        std::vector<Group> group;
        std::vector<std::string> withdrawn;  // ids of withdrawn questions
        std::vector<std::string> no_answer;  // ids of questions without a correct letter
        std::vector<std::string> incomplete; // ids of questions without text or four choices
        std::vector<std::string> too_long;   // ids of questions with a text or choice too long
    };

    int GroupCount() const;
    int QuestionCount() const;
    // Why the program could not use the pool as it should, one line each: a
    // question name given twice (the program tells questions apart by their
    // names), counts of groups or questions far from what is stated (a
    // damaged or repeated document).
    std::vector<std::string> Faults() const;
    // The figures the questions refer to, in the order the figure pages print them.
    std::vector<std::string> Figures() const;
    // Figure page order: by subelement (0 last), then by number.
    static bool FigureOrder(const std::string& a, const std::string& b);

    char letter = 0;           // the pool letter, e.g. T
    std::string class_name;    // e.g. Technician; empty when the document does not say
    std::string period;        // first year of the period, e.g. 2022; may be empty
    std::string effective;     // as YYYY-MM-DD; may be empty
    std::size_t body_line = 0; // index of the line where the pool body starts
    std::vector<Subelement> subelement;
    std::vector<std::string> ignored; // body lines that belong to no question
};
