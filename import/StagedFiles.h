#pragma once

#include <istream>
#include <string>
#include <sys/types.h>
#include <vector>

// A set of files written all together or not at all. Each file is first
// written to a temporary file beside its final place; Commit renames them
// into place in the order they were staged. Whatever was not committed is
// removed again, and so are folders made for the files.
//
// Installed files and folders are readable by everyone whatever the umask:
// the program runs as other users than the one who installs its pools.
class StagedFiles {
public:
    // The mode of a file that is installed; folders get the same with the search bits.
    static constexpr mode_t kMode = 0644;

    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Makes the folder unless it exists. Throws std::runtime_error.
    void MakeFolder(const std::string& path);
    // Writes content to a temporary file for path, which gets the mode.
    // Throws std::runtime_error.
    void Stage(const std::string& path, const std::string& content, mode_t mode = kMode);
    // Renames every staged file into place. On a failure, throws
    // std::runtime_error and removes the files that it had put in new places.
    void Commit();

    // From now on SIGINT and SIGTERM remove the temporary files of every set
    // before they end the process as they would have.
    static void RemoveTemporariesOnSignal();
    // What the signal handler does, without the ending: removes every
    // temporary file of every set. Only async-signal-safe calls.
    static void RemoveTemporaries();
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
    std::vector<std::string> made_folders;
};
