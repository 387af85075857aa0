/*
 * Builds the list of question pools from one or two data folders: ReadFolder splits a catalogue
 * into lines, makes each an Entry and reads the date from the start of its pool file, and Read
 * merges the program's folder with the user's and drops program entries the user's folder
 * replaces. Preselected and OnlySample then look over the merged list. Problems met while reading
 * are collected as text rather than thrown.
 */
#include "Catalogue.h"

#include "GuardedFile.h"
#include "PlatformFiles.h"

#include <cerrno>
#ifndef _WIN32
#include <unistd.h>
#endif

const char* const Catalogue::kSampleName = "Sample Radio Basics";

namespace {

// The edition a pool file's header names, read from the file's first bytes only.
void ReadEdition(Catalogue::Entry& entry) {
    std::string start;
    try {
        start = GuardedFile::ReadPrefix(entry.PoolPath(), Catalogue::kHeaderBytes);
    } catch (const GuardedFile::Error&) {
        // The file counts as missing only when the system reports that it does not exist; any
        // other failure leaves it listed with no edition.
        entry.file_missing = PlatformFiles::Access(entry.PoolPath(), F_OK) != 0 && errno == ENOENT;
        return;
    }
    // With no newline within the bytes read, npos makes the whole prefix the first line.
    const std::size_t end = start.find('\n');
    std::string first = start.substr(0, end);
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    entry.edition = PoolEdition::FromHeader(first);
}

} // namespace

std::string Catalogue::Entry::Label(const PoolEdition::Date& today) const {
    const char* const dash = " \xE2\x80\x94 "; // an em dash
    // A missing file is reported before any edition is looked at.
    if (file_missing)
        return name + dash + "pool file missing";
    if (!edition)
        return name;
    return name + dash + edition->Describe(today);
}

Catalogue Catalogue::Read(const std::string& program_folder, const std::string& user_folder) {
    Catalogue catalogue;
    catalogue.ReadFolder(program_folder, false, true);
    if (user_folder.empty())
        return catalogue;
    const std::size_t program_entries = catalogue.entries.size();
    catalogue.ReadFolder(user_folder, true, false);
    // A pool of the same name in both folders is listed once: the user's own
    // copy, unless its file is missing.
    std::vector<Entry> kept;
    // Only program entries (i below program_entries) are checked against user entries, so every
    // user entry is kept. If both folders list "Tech" and the user's Tech.txt is there, the
    // program's entry is dropped; if the user's file is missing, both stay.
    for (std::size_t i = 0; i < catalogue.entries.size(); ++i) {
        const Entry& entry = catalogue.entries[i];
        bool shadowed = false;
        for (std::size_t k = program_entries; k < catalogue.entries.size() && i < program_entries;
             ++k)
            shadowed = shadowed || (catalogue.entries[k].name == entry.name &&
                                    !catalogue.entries[k].file_missing && !entry.name.empty());
        if (!shadowed)
            kept.push_back(entry);
    }
    catalogue.entries = std::move(kept);
    return catalogue;
}

void Catalogue::ReadFolder(const std::string& folder, bool user, bool required) {
    const std::string path = folder + "exams/exams";
    // A user folder that is not there or not ours to read holds no pools.
    if (!required && PlatformFiles::Access(folder + "exams", R_OK | X_OK) != 0)
        return;
    std::string content;
    try {
        content = GuardedFile::Read(path, GuardedFile::kTextLimit);
    } catch (const GuardedFile::Error& error) {
        // A user catalogue that does not exist is no problem; one that exists but fails to read
        // is.
        if (required || PlatformFiles::Access(path, F_OK) == 0)
            problems.push_back("The pool catalogue " + path + " cannot be read: " + error.what());
        return;
    }
    std::size_t start = 0;
    int number = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        // A last line without a newline is still read; a final newline ends the loop because start
        // then equals the size, so it adds no empty entry.
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A name cut at a NUL would open another file than the line names.
        if (line.find('\0') != std::string::npos) {
            problems.push_back("Line " + std::to_string(number) + " of the pool catalogue " + path +
                               " holds a NUL byte and names no file: it is left out.");
            continue;
        }
        Entry entry;
        entry.name = line;
        entry.folder = folder;
        entry.user_folder = user;
        // Blank lines stay as entries with empty names, and no pool file is opened for them.
        if (!line.empty())
            ReadEdition(entry);
        entries.push_back(entry);
    }
}

int Catalogue::Preselected(const PoolEdition::Date& today, const std::string& last_pool) const {
    for (std::size_t i = 0; i < entries.size() && !last_pool.empty(); ++i) {
        const Entry& entry = entries[i];
        // The remembered pool is matched by its full path, so the same name in the other folder
        // does not match it.
        if (entry.name.empty() || entry.file_missing || entry.PoolPath() != last_pool)
            continue;
        if (!entry.edition || entry.edition->StateOn(today) != PoolEdition::State::Expired)
            return static_cast<int>(i);
    }
    for (std::size_t i = entries.size(); i-- > 0;)
        if (entries[i].edition && entries[i].edition->StateOn(today) == PoolEdition::State::InForce)
            return static_cast<int>(i);
    // Falls back to the last entry, or to -1 when the list is empty.
    return static_cast<int>(entries.size()) - 1;
}

bool Catalogue::OnlySample() const {
    for (const Entry& entry : entries)
        if (!entry.name.empty() && (entry.user_folder || entry.name != kSampleName))
            return false;
    return true;
}
