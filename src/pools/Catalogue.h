#pragma once

#include "PoolEdition.h"

#include <optional>
#include <string>
#include <vector>

// The pools the program offers: the entries of the catalogue exams/exams of
// the program's own data folder, then those of the user's own, each with the
// folder it came from and the edition its pool file's header names.
//
// A catalogue may be anything up to the limit for text (16 MB of empty lines,
// millions of names): empty lines name no pool, and only the first
// kMostEntries of each catalogue are offered, so that reading it and listing
// it take little memory and time.
class Catalogue {
public:
    struct Entry {
        // The line's bytes as they are: the pool file is NAME.txt beside the
        // catalogue, whatever the bytes mean as text.
        std::string name;
        bool user_folder = false; // otherwise the program's own
        // From the pool file's first header line; none without a date there.
        std::optional<PoolEdition> edition;
        bool file_missing = false;

        // "Technician 2022-2026 — expired 2026-06-30"; the bare name without a date.
        std::string Label(const PoolEdition::Date& today) const;
    };

    // The name of the small invented pool the tests use.
    static const char* const kSampleName;
    // How the names of the entry-level class's pools begin, offered first.
    static const char* const kEntryClass;
    // How much of a pool file is read for its header: the three header lines
    // are short, and the whole file would cost start-up time.
    static constexpr std::size_t kHeaderBytes = 512;
    // Far more pools than anyone keeps, and few enough to list at once.
    static constexpr std::size_t kMostEntries = 1000;

    // Reads both folders (each ending in "/"; an empty user folder is none).
    // The program's catalogue must be there; a user folder that is missing or
    // cannot be read is simply empty. A pool that both folders list is
    // offered once, from the user's folder, where its file is.
    static Catalogue Read(const std::string& program_folder, const std::string& user_folder);

    // The data folder an entry came from, ending in "/", and its pool file.
    const std::string& Folder(const Entry& entry) const;
    std::string PoolPath(const Entry& entry) const;

    // The entry to offer first: the pool chosen last time (its PoolPath)
    // while it is listed, there and not expired; otherwise the Technician
    // pool in force today, else the last one in force, or the last one when
    // none is; -1 when there is none.
    int Preselected(const PoolEdition::Date& today, const std::string& last_pool = "") const;
    // True when no official pool is listed (none at all, or only the
    // sample pool): the user has yet to import one.
    bool OnlySample() const;

    std::vector<Entry> entries;
    // What went wrong, one line each, naming the file.
    std::vector<std::string> problems;

private:
    // Appends the entries of one data folder. required: a missing catalogue
    // is a problem, not an empty folder.
    void ReadFolder(bool user, bool required);

    std::string program_folder;
    std::string user_folder;
};
