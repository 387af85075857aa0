#pragma once

#include <string>
#include <vector>

// A set of files written all together or not at all. Each file is first
// written to a temporary file beside its final place; Commit renames them
// into place in the order they were staged. Whatever was not committed is
// removed again, and so are folders made for the files.
class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Makes the folder unless it exists. Throws std::runtime_error.
    void MakeFolder(const std::string& path);
    // Writes content to a temporary file for path. Throws std::runtime_error.
    void Stage(const std::string& path, const std::string& content);
    // Renames every staged file into place. On a failure, throws
    // std::runtime_error and removes the files that it had put in new places.
    void Commit();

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
