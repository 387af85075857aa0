#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

// Work on a publication's bytes that a damaged or hostile file can make use
// any amount of memory or time, or crash: reading a PDF, decoding pictures.
// It runs in a process of its own, zorvane-import started afresh with an
// internal option, held to a few hundred MB and a minute, and ended with the
// importer however that ends.
//
// The process answers in records: a letter, then numbers (8 bytes, least
// significant first) and texts (a number of bytes, then the bytes). A
// failure is the record "E" and a one-line message.
namespace ReadingProcess {

// Runs `importer option PID` (PID: this process) with input on its standard
// input; output is given what it writes, as it comes. Returns true when it
// ended by itself with status 0; false when it failed or broke its limits.
// Throws std::runtime_error when it cannot be started.
bool Run(const std::string& importer, const char* option, const std::string& input,
         const std::function<void(const std::string& chunk)>& output);

// What zorvane-import does when started with an option of Run and PARENT:
// it ends with its parent, reads all of in and has work write its records
// to out. An exception work throws becomes an "E" record with its message;
// running out of memory, one with out_of_memory. Returns the exit status.
int Serve(const std::string& parent, std::istream& in, std::ostream& out, const char* out_of_memory,
          const std::function<void(const std::string& input, std::ostream& out)>& work);

// Writes out a record whole.
void Write(std::ostream& out, const std::string& record);

void PutNumber(std::string& out, std::uint64_t number);
void PutText(std::string& out, const std::string& text);
// What PutNumber and PutText wrote, from pos on, moving pos past it; throws
// std::runtime_error with the message cut_short when the bytes end early.
std::uint64_t TakeNumber(const std::string& bytes, std::size_t& pos, const char* cut_short);
std::string TakeText(const std::string& bytes, std::size_t& pos, const char* cut_short);

} // namespace ReadingProcess
