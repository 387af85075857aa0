#pragma once

#include <string>

// The questions of the largest published pool, and of its generated stand-in.
constexpr int kLargestPoolQuestions = 599;

// The pool files the benchmarks read, written once into a scratch folder that
// is removed afterwards: the largest published pool in the program's format
// (or a generated stand-in of the same shape where the published pools are
// not beside the project), and generated pools of several sizes.
class PoolFiles {
public:
    PoolFiles();
    ~PoolFiles();
    PoolFiles(const PoolFiles&) = delete;
    PoolFiles& operator=(const PoolFiles&) = delete;

    // The largest pool as a user would have it.
    const std::string& Largest() const { return largest; }
    // "published" or "generated": where Largest() comes from.
    const char* LargestSource() const { return published ? "published" : "generated"; }
    // A generated pool of `copies` times the largest pool's size.
    std::string Generated(int copies) const;
    // The scratch folder, for other files a benchmark writes.
    const std::string& Folder() const { return dir; }

private:
    std::string dir;
    std::string largest;
    bool published = false;
};

std::size_t FileSize(const std::string& path);
