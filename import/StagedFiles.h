#pragma once

#include <istream>
#include <string>
#include <sys/types.h>
#include <vector>

// A set of files written all together or not at all. Each file is first
// written to a temporary file beside its final place; Commit renames them
// into place in the order they were staged. Whatever was not committed is
// removed again, and so are folders made for the files, also when SIGINT or
// SIGTERM ends the process.
//
// Installed files and folders are readable by everyone whatever the umask:
// the program runs as other users than the one who installs its pools.
class StagedFiles {
public:
    // The mode of a file that is installed; folders get the same with the search bits.
    static constexpr mode_t kMode = 0644;
    // Temporary files this old are left by an import ended by force (SIGKILL,
    // a power cut): none takes so long.
    static constexpr int kStaleSeconds = 3600;

    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Makes the folder, and any missing folder above it, unless it exists.
    // Throws std::runtime_error.
    void MakeFolder(const std::string& path, mode_t mode = kMode | 0111);
    // Writes content to a temporary file for path, which gets the mode.
    // Throws std::runtime_error.
    void Stage(const std::string& path, const std::string& content, mode_t mode = kMode);
    // Renames every staged file into place, and keeps the folders made. On a
    // failure, throws std::runtime_error and removes the files that it had
    // put in new places.
    void Commit();

    // Removes from the folder the temporary files of sets that were never
    // committed nor discarded, older than kStaleSeconds.
    static void RemoveStale(const std::string& folder);
    // Whether a file name is one that Stage gives a temporary file.
    static bool IsTemporaryName(const std::string& name);

    // From now on SIGINT and SIGTERM remove what every set has not committed
    // before they end the process as they would have.
    static void RemoveUncommittedOnSignal();
    // What the signal handler does, without the ending: removes every
    // temporary file of every set, then every folder made for them that is
    // empty. Only async-signal-safe calls.
    static void RemoveUncommitted();
    // From now on a line "cancel" read from in ends the process as SIGTERM
    // does: a program that runs the importer can end it so on any system.
    static void EndOnRequest(std::istream& in);

private:
    struct Staged {
        std::string temporary;
        std::string path;
        bool replaces = false; // a file of that name was there before
    };

    void Discard();

    std::vector<Staged> staged;
    std::vector<std::string> made_folders; // in the order they were made
};
