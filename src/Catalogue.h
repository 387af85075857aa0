#pragma once

#include "PoolEdition.h"

#include <optional>
#include <string>
#include <vector>

// The pools the program offers: the entries of the catalogue exams/exams of
// the program's own data folder, then those of the user's own, each with the
// folder it came from and the edition its pool file's header names.
class Catalogue {
public:
    struct Entry {
        // The line's bytes as they are: the pool file is NAME.txt beside the
        // catalogue, whatever the bytes mean as text.
        std::string name;
        std::string folder; // the data folder, ending in "/"
        bool user_folder = false;
        // From the pool file's first header line; none without a date there.
        std::optional<PoolEdition> edition;
        bool file_missing = false;

        std::string PoolPath() const { return folder + "exams/" + name + ".txt"; }
        // "Technician 2022-2026 — expired 2026-06-30"; the bare name without a date.
        std::string Label(const PoolEdition::Date& today) const;
    };

    // The name of the sample pool that ships with the program.
    static const char* const kSampleName;
    // How much of a pool file is read for its header: the three header lines
    // are short, and the whole file would cost start-up time.
    static constexpr std::size_t kHeaderBytes = 512;

    // Reads both folders (each ending in "/"; an empty user folder is none).
    // The program's catalogue must be there; a user folder that is missing or
    // cannot be read is simply empty. A pool that both folders list is
    // offered once, from the user's folder, where its file is.
    static Catalogue Read(const std::string& program_folder, const std::string& user_folder);

    // Appends the entries of one data folder. required: a missing catalogue
    // is a problem, not an empty folder.
    void ReadFolder(const std::string& folder, bool user, bool required);

    // The entry to offer first: the pool chosen last time (its PoolPath())
    // while it is listed, there and not expired; otherwise the last one in
    // force today, or the last one when none is; -1 when there is none.
    int Preselected(const PoolEdition::Date& today, const std::string& last_pool = "") const;
    // True when nothing but the sample pool is there: the user has yet to
    // import an official pool.
    bool OnlySample() const;

    std::vector<Entry> entries;
    // What went wrong, one line each, naming the file.
    std::vector<std::string> problems;
};
