#pragma once

#include <string>
#include <vector>

// What zorvane-import --report prints on its standard output, one line at a
// time as the import goes on, each a key, a space and a value:
//
//   progress pages 12 79    a page of a PDF was read, of all its pages
//   progress questions 409  the questions found in the document
//   progress figures 3      the figures its questions refer to
//   warning TEXT            something left out, as without --report
//   pool NAME               the pool imported; then, a line each,
//   folder DIR              the data folder it went into,
//   subelements 10          what it holds (also groups, questions, figures),
//   effective 2026-07-01    the date it takes effect,
//   until 2030-06-30        its last day in force (for an effective date),
//   replaces NAME           and the pool of that name it replaced, if any
//   error TEXT              or why the import failed; nothing was written
//
// The importer writes it and the program reads it, to show the import's
// progress and outcome. A value is the rest of its line; line breaks in it
// are written as spaces.
class ImportReport {
public:
    // One line of the report, with its line break.
    static std::string Line(const std::string& key, const std::string& value);
    static std::string Line(const std::string& key, long long value);

    // Takes in a line of the report (without its line break); lines of other
    // keys are passed over, so that a report may say more one day. The
    // outcome is said once: after the first pool or error line, only the
    // lines that describe that pool count, each once.
    void Read(const std::string& line);
    // Takes in what the importer wrote, as it comes, and reads each whole
    // line; a line is kept only up to kLongestLine bytes, however long it is.
    void Take(const char* data, std::size_t size);
    // The report has ended: a last line without its line break is read.
    void End();

    // How far the import has come, from 0 to 1: a PDF's pages make most of it.
    double Done() const;
    bool Succeeded() const { return !pool.empty() && error.empty(); }

    int pages_read = 0;
    int pages = 0;
    int questions_found = -1; // -1 until known
    int figures_found = -1;

    std::string pool;
    std::string folder;
    int subelements = 0;
    int groups = 0;
    int questions = 0;
    int figures = 0;
    std::string effective;
    std::string until;
    std::string replaces;
    std::vector<std::string> warnings; // the first kMostWarnings
    long long warnings_given = 0;      // all of them
    std::string error;

    static constexpr std::size_t kLongestLine = 16384;
    static constexpr std::size_t kMostWarnings = 1000;

private:
    bool Said(const std::string& key);

    std::string pending;           // the line read so far, short of its line break
    bool cut = false;              // the rest of a long line is passed over
    std::vector<std::string> said; // the keys of the outcome said so far
};
