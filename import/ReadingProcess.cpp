/*
 * Runs the reading work in a fresh, limited copy of the importer and carries its answers back as
 * records. Run is the parent's half: it sets the limits and passes this process's id, which the
 * child receives as the parent argument of Serve. Serve checks that id, ties the child to it,
 * reads all input, and turns exceptions from work into "E" records. PutNumber and PutText build
 * record fields, and TakeNumber and TakeText read them back, checking every length against the
 * bytes left.
 */
#include "ReadingProcess.h"

#include "ChildProcess.h"
#include "PlatformFiles.h"

#include <iterator>
#include <new>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#define ZORVANE_SANITIZED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVANE_SANITIZED
#endif
#endif
#ifdef ZORVANE_SANITIZED
#include <sanitizer/common_interface_defs.h>

#include <cstdint>
#include <unistd.h>
#endif

namespace {

// The reading process may use this much memory and time.
const std::size_t kMemory = 256u << 20;
const int kSeconds = 60;

#ifdef ZORVANE_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

} // namespace

namespace ReadingProcess {

bool Run(const std::string& importer, const char* option, const std::string& input,
         const std::function<void(const std::string& chunk)>& output) {
    PlatformFiles::ChildLimits limits;
    // The sanitizers reserve terabytes of address space up front; there the
    // memory limit is theirs.
    limits.memory = kSanitized ? 0 : kMemory;
    limits.cpu_seconds = kSeconds;
    limits.wall_seconds = kSeconds;
    return PlatformFiles::RunLimited(importer, {option, std::to_string(PlatformFiles::ProcessId())},
                                     input, limits, output);
}

int Serve(const std::string& parent, std::istream& in, std::ostream& out, const char* out_of_memory,
          const std::function<void(const std::string& input, std::ostream& out)>& work) {
    // At most nine digits means std::stoul neither throws nor overflows, since 999999999 fits any
    // unsigned long; an empty or signed text returns status 2 before anything is set up.
    if (parent.empty() || parent.size() > 9 ||
        parent.find_first_not_of("0123456789") != std::string::npos)
        return 2;
#ifdef ZORVANE_SANITIZED
    // A sanitizer's report still goes where standard error went.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(dup(2))));
#endif
    PlatformFiles::SetUpLimitedChild(std::stoul(parent));
    // All input is read before work starts, so work sees the whole publication at once.
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        work(input, out);
    } catch (const std::bad_alloc&) {
        Write(out, std::string("E") + out_of_memory);
    } catch (const std::exception& error) {
        Write(out, std::string("E") + error.what());
    }
    // A failed write leaves out in a failed state, and status 1 then makes Run return false.
    return out ? 0 : 1;
}

void Write(std::ostream& out, const std::string& record) {
    // Flushing each record lets the parent's output callback receive it without waiting for the
    // process to end.
    out.write(record.data(), static_cast<std::streamsize>(record.size())).flush();
}

void PutNumber(std::string& out, std::uint64_t number) {
    // Least significant byte first: 258 becomes the bytes 02 01 followed by six zeros.
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((number >> (8 * i)) & 0xFF);
}

void PutText(std::string& out, const std::string& text) {
    PutNumber(out, text.size());
    out += text;
}

std::uint64_t TakeNumber(const std::string& bytes, std::size_t& pos, const char* cut_short) {
    // pos is compared first so that the subtraction cannot wrap below zero.
    if (pos > bytes.size() || bytes.size() - pos < 8)
        throw std::runtime_error(cut_short);
    std::uint64_t number = 0;
    for (int i = 0; i < 8; ++i)
        number |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[pos++])) << (8 * i);
    return number;
}

std::string TakeText(const std::string& bytes, std::size_t& pos, const char* cut_short) {
    const std::uint64_t size = TakeNumber(bytes, pos, cut_short);
    // The claimed size is compared against the bytes left instead of being added to pos, so a huge
    // size cannot overflow and throws instead.
    if (bytes.size() - pos < size)
        throw std::runtime_error(cut_short);
    pos += size;
    return bytes.substr(pos - size, size);
}

} // namespace ReadingProcess
