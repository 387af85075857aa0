/*
 * Tests GuardedFile, which reads a regular file whole up to a byte limit, or only a prefix of it,
 * and throws GuardedFile::Error with a reason text for anything else. Files are made under
 * testing::TempDir and removed afterwards. On POSIX a FIFO and /dev/zero provide files that are
 * not regular.
 */
#include "GuardedFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// Turns the outcome into one string, so each case compares a single value: the error text, or
// "read" when nothing was thrown.
std::string Reason(const std::string& path, std::size_t limit) {
    try {
        GuardedFile::Read(path, limit);
    } catch (const GuardedFile::Error& error) {
        return error.what();
    }
    return "read";
}

} // namespace

TEST(GuardedFile, ReadsARegularFileWhole) {
    const std::string dir = testing::TempDir();
    const std::string path = dir + "/guarded-regular.txt";
    // The embedded NUL checks that the read is binary and not cut at a zero byte. A limit equal to
    // the size, 5, is still accepted.
    std::ofstream(path, std::ios::binary) << std::string("a\0b\nc", 5);
    EXPECT_EQ(GuardedFile::Read(path, 16), std::string("a\0b\nc", 5));
    EXPECT_EQ(GuardedFile::Read(path, 5).size(), 5u);
    EXPECT_NO_THROW(GuardedFile::Check(path, 5));
    std::remove(path.c_str());
}

TEST(GuardedFile, RefusesWhatIsNotAReadableRegularFileWithinTheLimit) {
    const std::string dir = testing::TempDir();
#ifndef _WIN32 // Windows has no FIFOs in its file system, nor devices in /dev
    const std::string fifo = dir + "/guarded-fifo";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
#endif
    const std::string big = dir + "/guarded-big.txt";
    std::ofstream(big, std::ios::binary) << std::string(100, 'x');

    const struct {
        std::string path;
        std::size_t limit;
        std::string reason;
    } cases[] = {
        {dir + "/guarded-missing.txt", 16, "No such file or directory"},
#ifndef _WIN32
        {fifo, 16, "not a regular file"}, // would block for ever if opened plainly
        {"/dev/zero", 16, "not a regular file"},
#endif
        {dir, 16, "Is a directory"},
        {big, 99, "larger than 0 MB"},
    };
    // A limit of 99 bytes refuses the 100-byte file. The message states the limit in megabytes, so
    // 99 bytes shows as 0.
    for (const auto& c : cases)
        EXPECT_EQ(Reason(c.path, c.limit), c.reason) << c.path;
#ifndef _WIN32
    EXPECT_THROW(GuardedFile::Check(fifo, 16), GuardedFile::Error);
    std::remove(fifo.c_str());
#endif
    std::remove(big.c_str());
}

TEST(GuardedFile, ReadsOnlyThePrefixOfARegularFile) {
    const std::string dir = testing::TempDir();
    const std::string path = dir + "/guarded-prefix.txt";
    std::ofstream(path, std::ios::binary) << "Effective=2026-07-01\n" << std::string(100000, 'x');
    // ReadPrefix cuts the file at the count instead of refusing it, 9 bytes giving "Effective". A
    // count above the size returns the whole file, 21 + 100000 = 100021 bytes.
    EXPECT_EQ(GuardedFile::ReadPrefix(path, 9), "Effective");
    EXPECT_EQ(GuardedFile::ReadPrefix(path, 200000).size(), 100021u);
#ifdef _WIN32
    EXPECT_THROW(GuardedFile::ReadPrefix(dir, 64), GuardedFile::Error);
#else
    const std::string fifo = dir + "/guarded-prefix-fifo";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // ReadPrefix refuses what is not a regular file just as Read does.
    for (const std::string& refused : {fifo, std::string("/dev/zero"), dir})
        EXPECT_THROW(GuardedFile::ReadPrefix(refused, 64), GuardedFile::Error) << refused;
    std::remove(fifo.c_str());
#endif
    std::remove(path.c_str());
}
