/*
 * Parses the importer's line protocol. Take splits incoming bytes into lines, capping each, and
 * Read dispatches on each line's key to fill the public fields. End flushes a last line that has
 * no line break, and Done turns progress into a fraction. After the first pool or error line,
 * progress, error and pool lines are ignored, and each descriptive key counts only once; warnings
 * are counted throughout.
 */
#include "ImportReport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A count as the report writes it; 0 for anything else.
int Count(const std::string& text) {
    // At most 9 digits keeps atoi within int, up to 999999999. A sign, space or empty text gives
    // 0.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::atoi(text.c_str());
}

} // namespace

std::string ImportReport::Line(const std::string& key, const std::string& value) {
    std::string line = key + ' ';
    for (char c : value)
        line += c == '\n' || c == '\r' ? ' ' : c;
    return line + '\n';
}

std::string ImportReport::Line(const std::string& key, long long value) {
    return Line(key, std::to_string(value));
}

// Records the key on its first use, so any repeat of it returns true and is ignored.
bool ImportReport::Said(const std::string& key) {
    if (std::find(said.begin(), said.end(), key) != said.end())
        return true;
    said.push_back(key);
    return false;
}

void ImportReport::Read(const std::string& line) {
    const std::size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
    // Computed before this line is handled, so the pool or error line that sets the outcome is
    // itself accepted.
    const bool outcome = !pool.empty() || !error.empty();
    if (key == "progress" && !outcome) {
        const std::size_t second = value.find(' ');
        const std::string what = value.substr(0, second);
        const std::string rest =
            second == std::string::npos ? std::string() : value.substr(second + 1);
        if (what == "pages") {
            const std::size_t third = rest.find(' ');
            // For "12 79", third is 2, pages is 79 and pages_read is 12. With no total, pages is 0
            // and the min forces pages_read to 0.
            pages = third == std::string::npos ? 0 : Count(rest.substr(third + 1));
            pages_read = std::min(Count(rest.substr(0, third)), pages);
        } else if (what == "questions") {
            questions_found = Count(rest);
        } else if (what == "figures") {
            figures_found = Count(rest);
        }
    } else if (key == "warning") {
        ++warnings_given;
        if (warnings.size() < kMostWarnings)
            warnings.push_back(value);
    } else if (key == "error" && !outcome) {
        error = value.empty() ? "the importer gave no reason" : value;
    } else if (key == "pool" && !outcome) {
        pool = value;
    } else if (pool.empty() || !error.empty() || Said(key)) {
        // Only the pool imported is described, and each of its lines once.
    } else if (key == "folder") {
        folder = value;
    } else if (key == "subelements") {
        subelements = Count(value);
    } else if (key == "groups") {
        groups = Count(value);
    } else if (key == "questions") {
        questions = Count(value);
    } else if (key == "figures") {
        figures = Count(value);
    } else if (key == "effective") {
        effective = value;
    } else if (key == "until") {
        until = value;
    } else if (key == "replaces") {
        replaces = value;
    }
}

void ImportReport::Take(const char* data, std::size_t size) {
    while (size > 0) {
        const char* end = static_cast<const char*>(std::memchr(data, '\n', size));
        const std::size_t length = end ? static_cast<std::size_t>(end - data) : size;
        if (!cut) {
            // pending never exceeds kLongestLine, so the subtraction cannot wrap. Once full, cut
            // skips the rest of that line until its break, even across later calls.
            pending.append(data, std::min(length, kLongestLine - pending.size()));
            cut = pending.size() == kLongestLine;
        }
        if (!end)
            return;
        Read(pending);
        pending.clear();
        cut = false;
        // Steps past the line break as well.
        data += length + 1;
        size -= length + 1;
    }
}

void ImportReport::End() {
    // Clearing afterwards makes a second End call read nothing.
    if (!pending.empty())
        Read(pending);
    pending.clear();
    cut = false;
}

double ImportReport::Done() const {
    // Reading is most of the work; finding the questions and converting the
    // figures follow, then writing.
    double done = pages > 0 ? 0.8 * pages_read / pages : 0;
    if (questions_found >= 0)
        done = 0.85;
    if (figures_found >= 0)
        done = 0.9;
    if (!pool.empty())
        done = 1;
    return done;
}
