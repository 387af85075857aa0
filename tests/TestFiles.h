#pragma once

#include <string>

// A scratch folder for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return dir; }
    // Writes content to name inside the folder and returns the file's path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string dir;
};

std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
