#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

// The one way the program and the importer read a file they are given. A
// file named in a catalogue or chosen in a dialog may be anything: a FIFO
// that never ends, a device, a folder, a file of gigabytes. Reading it must
// neither block nor run out of memory, so only regular files are read, and
// only up to a limit that fits the kind of file.
namespace GuardedFile {

// Limits by kind of file. The official pools are about 300 kB and their
// publications a few MB, so these leave room to spare.
constexpr std::size_t kTextLimit = 16u << 20;         // pool, catalogue, needs-work list
constexpr std::size_t kFigureLimit = 32u << 20;       // a figure image
constexpr std::size_t kPublicationLimit = 256u << 20; // a .docx, .pdf or text to import

// Thrown with a one-line reason that does not repeat the path, such as "No
// such file or directory" (the system's text), "not a regular file" or
// "larger than 16 MB": callers put the path in front of it.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Returns the whole content of the regular file at path, at most limit bytes;
// throws Error otherwise. Opening never blocks, whatever the file is.
std::string Read(const std::string& path, std::size_t limit);

// Returns the first bytes of the regular file at path, at most `bytes` of
// them, whatever the file's size; throws Error as Read does. For a glance at
// a header where reading the whole file would cost time.
std::string ReadPrefix(const std::string& path, std::size_t bytes);

// Throws Error unless path names a regular file that Read would take. For
// code that hands the path on to a library that opens it itself.
void Check(const std::string& path, std::size_t limit);

} // namespace GuardedFile
