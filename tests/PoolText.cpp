/*
 * Builds small pool files for the reader's tests: ReadPool writes content to pool.txt in a fresh
 * TempDir and parses it with ExamTxt.
 */
#include "PoolText.h"

#include "ExamTxt.h"
#include "TestFiles.h"

const char* const kHeader = "Effective=2030-07-01\nPeriod=2030\nName=Kestrel\n\n";

Exam ReadPool(const std::string& content) {
    TempDir dir;
    ExamTxt reader;
    return reader.readTxtFile(dir.Write("pool.txt", content));
}

std::string Block(const std::string& id, const std::string& text) {
    return id + " (A)\n" + text + "\nA. one\nB. two\nC. three\nD. four\n~~\n\n";
}
