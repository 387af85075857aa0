/*
 * Builds the list of offered pools from the catalogue file exams/exams, first in the program's
 * folder and then in the user's. Only each pool file's first kHeaderBytes are read to learn its
 * edition. Failures are collected as lines in problems rather than thrown. Read must build the
 * object, because ReadFolder and PoolPath use the folders it stores. Preselected and OnlySample
 * then work on the finished entries.
 */
#include "Catalogue.h"

#include "GuardedFile.h"
#include "PlatformFiles.h"
#include "TextLines.h"

#include <cerrno>

const char* const Catalogue::kSampleName = "Sample Radio Basics";
const char* const Catalogue::kEntryClass = "Technician ";

namespace {

// The edition a pool file's header names, read from the file's first bytes only.
void ReadEdition(Catalogue::Entry& entry, const std::string& pool_path) {
    std::string start;
    try {
        start = GuardedFile::ReadPrefix(pool_path, Catalogue::kHeaderBytes);
    } catch (const GuardedFile::Error&) {
        // Only a file that is truly absent (ENOENT) is marked missing; any other failure leaves
        // the entry with no edition, so Label shows the bare name.
        entry.file_missing = PlatformFiles::Access(pool_path, F_OK) != 0 && errno == ENOENT;
        return;
    }
    // With no line break, end is npos and the whole prefix is taken, so a first line longer than
    // 512 bytes is cut there.
    const std::size_t end = start.find('\n');
    std::string first = start.substr(0, end);
    // Drops the CR of a CRLF line ending before the header is parsed.
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    entry.edition = PoolEdition::FromHeader(first);
}

} // namespace

std::string Catalogue::Entry::Label(const PoolEdition::Date& today) const {
    const char* const dash = " \xE2\x80\x94 "; // an em dash
    if (file_missing)
        return name + dash + "pool file missing";
    if (!edition)
        return name;
    return name + dash + edition->Describe(today);
}

Catalogue Catalogue::Read(const std::string& program_folder, const std::string& user_folder) {
    Catalogue catalogue;
    catalogue.program_folder = program_folder;
    catalogue.user_folder = user_folder;
    // The program's catalogue is required and is read first, so its entries always precede the
    // user's.
    catalogue.ReadFolder(false, true);
    if (user_folder.empty())
        return catalogue;
    // The boundary between the two groups: entries below this index came from the program's
    // folder.
    const std::size_t program_entries = catalogue.entries.size();
    catalogue.ReadFolder(true, false);
    // A pool of the same name in both folders is listed once: the user's own
    // copy, unless its file is missing.
    std::vector<Entry> kept;
    for (std::size_t i = 0; i < catalogue.entries.size(); ++i) {
        const Entry& entry = catalogue.entries[i];
        bool shadowed = false;
        // The condition i < program_entries means only program entries can be shadowed. For
        // example, program A, B and user A (file present) give B, A. If the user's A file is
        // missing, both A entries stay. Duplicates within one folder are never merged.
        for (std::size_t k = program_entries; k < catalogue.entries.size() && i < program_entries;
             ++k)
            shadowed = shadowed || (catalogue.entries[k].name == entry.name &&
                                    !catalogue.entries[k].file_missing);
        if (!shadowed)
            kept.push_back(entry);
    }
    catalogue.entries = std::move(kept);
    return catalogue;
}

const std::string& Catalogue::Folder(const Entry& entry) const {
    return entry.user_folder ? user_folder : program_folder;
}

std::string Catalogue::PoolPath(const Entry& entry) const {
    // Folder is appended directly, so it must end in "/".
    return Folder(entry) + "exams/" + entry.name + ".txt";
}

void Catalogue::ReadFolder(bool user, bool required) {
    const std::string& folder = user ? user_folder : program_folder;
    const std::string path = folder + "exams/exams";
    // A user folder that is not there or not ours to read holds no pools.
    if (!required && PlatformFiles::Access(folder + "exams", R_OK | X_OK) != 0)
        return;
    std::string content;
    try {
        content = GuardedFile::Read(path, GuardedFile::kTextLimit);
    } catch (const GuardedFile::Error& error) {
        // For the user folder, a catalogue that is absent is silent; one that exists but fails to
        // read is reported.
        if (required || PlatformFiles::Access(path, F_OK) == 0)
            problems.push_back("The pool catalogue " + path + " cannot be read: " + error.what());
        return;
    }
    std::size_t listed = 0;
    int number = 0;
    int first_with_nul = 0, with_nul = 0;
    TextLines lines(content);
    for (std::string_view line; lines.Next(line);) {
        ++number;
        if (line.empty())
            continue; // names no pool
        // A name cut at a NUL would open another file than the line names.
        if (line.find('\0') != std::string_view::npos) {
            // The post-increment records the line number only for the first NUL line found.
            if (with_nul++ == 0)
                first_with_nul = number;
            continue;
        }
        // listed counts only lines that name a pool. With kMostEntries at 1000, the 1001st such
        // line finds listed already at 1000, reports the cap and stops.
        if (listed++ == kMostEntries) {
            problems.push_back("The pool catalogue " + path + " lists more than " +
                               std::to_string(kMostEntries) + " pools: only the first " +
                               std::to_string(kMostEntries) + " are offered.");
            break;
        }
        Entry entry;
        entry.name = std::string(line);
        entry.user_folder = user;
        // user_folder is set first because PoolPath chooses the folder by it.
        ReadEdition(entry, PoolPath(entry));
        entries.push_back(std::move(entry));
    }
    // All NUL lines yield one message, singular or plural, naming the first.
    if (with_nul == 1)
        problems.push_back("Line " + std::to_string(first_with_nul) + " of the pool catalogue " +
                           path + " holds a NUL byte and names no file: it is left out.");
    else if (with_nul > 1)
        problems.push_back(std::to_string(with_nul) + " lines of the pool catalogue " + path +
                           ", the first line " + std::to_string(first_with_nul) +
                           ", hold a NUL byte and name no file: they are left out.");
}

int Catalogue::Preselected(const PoolEdition::Date& today, const std::string& last_pool) const {
    // An empty last_pool skips the loop. Comparing whole paths means a same-named pool from the
    // other folder is not taken as the last choice.
    for (std::size_t i = 0; i < entries.size() && !last_pool.empty(); ++i) {
        const Entry& entry = entries[i];
        if (entry.name.empty() || entry.file_missing || PoolPath(entry) != last_pool)
            continue;
        if (!entry.edition || entry.edition->StateOn(today) != PoolEdition::State::Expired)
            return static_cast<int>(i);
    }
    // A first start: the Technician pool in force, the first licence most
    // students sit; else the last pool in force, the newest import.
    int in_force = -1;
    // Walks backwards, so the Technician pool found is the last in force, and in_force keeps the
    // last in-force entry. For example, [Technician expired, General in force, Extra in force]
    // gives 2.
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (!entries[i].edition ||
            entries[i].edition->StateOn(today) != PoolEdition::State::InForce)
            continue;
        // rfind with position 0 tests only whether the name starts with kEntryClass.
        if (entries[i].name.rfind(kEntryClass, 0) == 0)
            return static_cast<int>(i);
        if (in_force < 0)
            in_force = static_cast<int>(i);
    }
    // With no entries this is -1.
    return in_force >= 0 ? in_force : static_cast<int>(entries.size()) - 1;
}

bool Catalogue::OnlySample() const {
    // An empty list also counts as only the sample.
    for (const Entry& entry : entries)
        if (entry.user_folder || entry.name != kSampleName)
            return false;
    return true;
}
