#pragma once

#include "Exam.h"

#include <istream>
#include <memory>
#include <string>

// Reads a question pool file into an Exam, in one forward pass over its
// lines. The format is strict and nothing is reported: lines the reader does
// not recognise are skipped or taken as text.
class ExamTxt {
public:
    ExamTxt();

    // Reads the whole file; throws std::runtime_error (GuardedFile::Error)
    // with a one-line reason when it is not a regular file within the size
    // limit for text, cannot be opened, or a read fails part way, and
    // std::runtime_error when it holds more subelements or longer texts than
    // a pool may (PoolFormat). The result lives as long as this reader.
    Exam& readTxtFile(const std::string& filename);

private:
    bool GetNextSubelement(std::istream& infile, std::string& str);
    bool IsSubelement(const std::string& str) const;
    void GetSubelementInfo(Subelement& a_subelement, const std::string& a_str) const;
    bool GetNextQuestion(std::istream& infile, std::string& str);
    bool IsQuestion(const std::string& str) const;
    bool IsNewTopic(const Topic* a_topic, const std::string& str) const;
    void ReadQuestion(std::istream& infile, const std::string& question_line);
    void DoTopicCleanup();
    void DoSubelementCleanup();

    // The records under construction at each level; null when none is open.
    std::unique_ptr<Exam> exam;
    std::unique_ptr<Subelement> subelement;
    std::unique_ptr<Topic> topic;
    // The line a question is read through, kept from one question to the next
    // so that its buffer is allocated once per file, not once per question.
    std::string line_buffer;
};
