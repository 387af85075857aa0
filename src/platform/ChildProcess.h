#pragma once

// A child process held to limits of memory, processor and real time: the
// importer reads PDFs and decodes pictures in one. Linked by the importer
// only; unix/ and msw/ hold each system's side.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace PlatformFiles {

// What a child process started by RunLimited may use; 0 is no limit.
struct ChildLimits {
    std::size_t memory = 0; // bytes of data
    int cpu_seconds = 0;
    int wall_seconds = 0;
};

// Runs program with args as a child process held to the limits, with input
// as its standard input; what it writes on its standard output goes to
// output as it comes. Returns true when the child ended by itself with
// status 0; false when it failed, or a limit or a signal ended it. Throws
// std::runtime_error when it cannot be started. The child never outlives
// the call, and ends with this process (see SetUpLimitedChild).
bool RunLimited(const std::string& program, const std::vector<std::string>& args,
                const std::string& input, const ChildLimits& limits,
                const std::function<void(const std::string& chunk)>& output);
// This process's id, as SetUpLimitedChild takes it.
unsigned long ProcessId();
// What a child started by RunLimited does first: it ends when its parent
// (the process of that id) ends, however that ends, its standard input and
// output carry bytes as they are, and what it writes on standard error goes
// nowhere: what libraries say of a damaged file is no message for the user,
// whom the parent tells in one line.
void SetUpLimitedChild(unsigned long parent);

} // namespace PlatformFiles
