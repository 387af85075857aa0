// The pools on offer: both data folders' catalogues, and whether each pool
// is in force on a given day.

#include "Catalogue.h"
#include "PoolEdition.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using Date = PoolEdition::Date;

// A data folder with its pools; each pool file holds just its header.
struct Folder {
    // The path ends in '/', so file names are appended to it directly. The exams subfolder is made
    // at once for the catalogue and the pools.
    explicit Folder(const TempDir& dir, const std::string& name)
        : path(dir.path() + "/" + name + "/") {
        std::filesystem::create_directories(path + "exams");
    }
    void WriteCatalogue(const std::string& content) const { Write("exams/exams", content); }
    // Each pool gets Effective, Period and Name lines, a blank line, and then 100,000 spaces that
    // pad the file well past its header.
    void Pool(const std::string& name, const std::string& effective) const {
        Write("exams/" + name + ".txt", "Effective=" + effective + "\nPeriod=x\nName=" + name +
                                            "\n\n" + std::string(100000, ' ') + "\n");
    }
    void Write(const std::string& name, const std::string& content) const {
        std::ofstream(path + name, std::ios::binary) << content;
    }
    std::string path;
};

// Collects each entry's label for one day, in catalogue order.
std::vector<std::string> Labels(const Catalogue& catalogue, const Date& today) {
    std::vector<std::string> labels;
    for (const Catalogue::Entry& entry : catalogue.entries)
        labels.push_back(entry.Label(today));
    return labels;
}

} // namespace

TEST(PoolEdition, InForceForFourYearsFromItsEffectiveDate) {
    // A pool is in force from its effective date through the day before the same date four years
    // later. For example, 2022-07-01 runs until 2026-06-30. When four years later has no 29
    // February (2028 or 2100), the end falls on the 28th. Spaces after "=", a trailing \r and a
    // bare date are accepted. A malformed or impossible date gives no edition.
    const struct {
        std::string header;
        Date today;
        std::string described; // empty: no date in the header
    } cases[] = {
        {"Effective=2022-07-01", {2026, 12, 17}, "expired 2026-06-30"},
        {"Effective=2023-07-01", {2026, 12, 17}, "in force until 2027-06-30"},
        {"Effective=2026-07-01", {2026, 3, 1}, "in force from 2026-07-01"},
        {"Effective=2026-07-01", {2026, 7, 1}, "in force until 2030-06-30"},
        {"Effective=2026-07-01", {2026, 6, 30}, "in force from 2026-07-01"},
        {"Effective=2022-07-01", {2026, 6, 30}, "in force until 2026-06-30"},
        {"Effective=2022-07-01", {2026, 7, 1}, "expired 2026-06-30"},
        {"Effective=2026-01-01", {2026, 12, 17}, "in force until 2029-12-31"},
        {"Effective=2024-02-29", {2028, 2, 28}, "in force until 2028-02-28"},
        {"Effective=2096-02-29", {2100, 3, 1}, "expired 2100-02-28"},
        {"Effective= 2030-07-01\r", {2026, 1, 1}, "in force from 2030-07-01"},
        {"2030-07-01", {2026, 1, 1}, "in force from 2030-07-01"},
        {"Effective=7/1/2026", {2026, 1, 1}, ""},
        {"Effective=2026-13-01", {2026, 1, 1}, ""},
        {"Effective=2026-02-30", {2026, 1, 1}, ""},
        {"Effective=20260-07-01", {2026, 1, 1}, ""},
        {"Effective=2026", {2026, 1, 1}, ""},
        {"", {2026, 1, 1}, ""},
    };
    for (const auto& c : cases) {
        const std::optional<PoolEdition> edition = PoolEdition::FromHeader(c.header);
        // When FromHeader finds no edition, an empty string stands for it in the comparison.
        EXPECT_EQ(edition ? edition->Describe(c.today) : std::string(), c.described) << c.header;
    }
}

TEST(Catalogue, ListsBothFoldersWithTheStateOfEachPool) {
    TempDir dir;
    const Folder program(dir, "program"), user(dir, "user");
    // The program catalogue ends its first line with \r\n. The user catalogue's last line, "Gone",
    // has no newline and no pool file.
    program.WriteCatalogue("Sample Radio Basics\r\nTechnician 2022-2026\n");
    program.Pool("Sample Radio Basics", "2026-01-01");
    program.Pool("Technician 2022-2026", "2022-07-01");
    user.WriteCatalogue("General 2023-2027\nTechnician 2026-2030\nNo Date\nGone");
    user.Pool("General 2023-2027", "2023-07-01");
    user.Pool("Technician 2026-2030", "2026-07-01");
    // The first line of this pool is empty, so no edition is found and its label is the bare name.
    user.Write("exams/No Date.txt", "\nPeriod=2026\nName=No Date\n");

    const Catalogue catalogue = Catalogue::Read(program.path, user.path);
    EXPECT_TRUE(catalogue.problems.empty());
    // Six entries: the program's two, then the user's four, each folder's in catalogue order.
    ASSERT_EQ(catalogue.entries.size(), 6u);
    EXPECT_EQ(catalogue.PoolPath(catalogue.entries[1]),
              program.path + "exams/Technician 2022-2026.txt");
    EXPECT_EQ(catalogue.PoolPath(catalogue.entries[3]),
              user.path + "exams/Technician 2026-2030.txt");
    EXPECT_FALSE(catalogue.entries[1].user_folder);
    EXPECT_TRUE(catalogue.entries[3].user_folder);
    const std::string dash = " \xE2\x80\x94 ";
    EXPECT_EQ(Labels(catalogue, {2026, 12, 17}),
              (std::vector<std::string>{"Sample Radio Basics" + dash + "in force until 2029-12-31",
                                        "Technician 2022-2026" + dash + "expired 2026-06-30",
                                        "General 2023-2027" + dash + "in force until 2027-06-30",
                                        "Technician 2026-2030" + dash + "in force until 2030-06-30",
                                        "No Date", "Gone" + dash + "pool file missing"}));
    // The user's Technician 2026-2030, index 3, is in force on that day and is preferred.
    EXPECT_EQ(catalogue.Preselected({2026, 12, 17}), 3);
    // Before the new Technician pool the old one, still in force, is offered
    // first; without a Technician pool in force, the last pool in force.
    EXPECT_EQ(catalogue.Preselected({2026, 3, 1}), 1);
    Catalogue no_technician = catalogue;
    no_technician.entries.erase(no_technician.entries.begin() + 3);
    // With index 3 erased, the list is Sample, the expired Technician, General, No Date and Gone.
    // General, at index 2, is the last one in force.
    EXPECT_EQ(no_technician.Preselected({2026, 12, 17}), 2);
    EXPECT_EQ(catalogue.Preselected({2040, 1, 1}), 5); // none in force: the last
    EXPECT_FALSE(catalogue.OnlySample());
    // An empty catalogue has nothing to preselect and gives -1.
    EXPECT_EQ(Catalogue().Preselected({2026, 1, 1}), -1);

    // The pool chosen last time, while it is listed, there and not expired.
    struct Case {
        std::string last_pool;
        PoolEdition::Date today;
        int preselected;
    };
    // The last pool is matched by full path. A pool without a date, such as No Date at index 4,
    // counts as not expired. Every case that is refused falls back to the choice by day, which is
    // 3.
    const Case cases[] = {
        {user.path + "exams/General 2023-2027.txt", {2026, 12, 17}, 2},
        {user.path + "exams/No Date.txt", {2026, 12, 17}, 4},
        {program.path + "exams/Technician 2022-2026.txt", {2022, 1, 1}, 1},   // not yet in force
        {program.path + "exams/Technician 2022-2026.txt", {2026, 12, 17}, 3}, // expired
        {user.path + "exams/Gone.txt", {2026, 12, 17}, 3},                    // missing
        {program.path + "exams/General 2023-2027.txt", {2026, 12, 17}, 3},    // another folder's
        {"", {2026, 12, 17}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catalogue.Preselected(c.today, c.last_pool), c.preselected) << c.last_pool;
}

TEST(Catalogue, OnlyTheSamplePoolMeansAFirstRun) {
    TempDir dir;
    const Folder program(dir, "program"), user(dir, "user");
    // An empty catalogue, one with only the sample and blank lines, and an empty user path all
    // count as a first run.
    program.WriteCatalogue("");
    EXPECT_TRUE(Catalogue::Read(program.path, user.path).OnlySample());
    program.WriteCatalogue("Sample Radio Basics\n\n");
    EXPECT_TRUE(Catalogue::Read(program.path, user.path).OnlySample());
    EXPECT_TRUE(Catalogue::Read(program.path, "").OnlySample());
    user.WriteCatalogue("Technician 2026-2030\n");
    EXPECT_FALSE(Catalogue::Read(program.path, user.path).OnlySample());
}

// An edition in both folders is offered once, as the user's own copy; a copy
// of the user's whose file is gone leaves the program's on offer.
TEST(Catalogue, AnEditionInBothFoldersIsListedOnce) {
    TempDir dir;
    const Folder program(dir, "program"), user(dir, "user");
    program.WriteCatalogue("Sample Radio Basics\nTechnician 2026-2030\nExtra 2024-2028\n");
    for (const char* name : {"Sample Radio Basics", "Technician 2026-2030", "Extra 2024-2028"})
        program.Pool(name, "2026-07-01");
    user.WriteCatalogue("Technician 2026-2030\nExtra 2024-2028\n");
    user.Pool("Technician 2026-2030", "2026-07-01");

    const Catalogue catalogue = Catalogue::Read(program.path, user.path);
    std::vector<std::string> listed;
    for (const Catalogue::Entry& entry : catalogue.entries)
        listed.push_back((entry.user_folder ? "user " : "program ") + entry.name +
                         (entry.file_missing ? " (missing)" : ""));
    // The program's Technician is dropped because the user's copy is there. The user's Extra is
    // listed as missing, and the program's Extra keeps its place among the program's entries.
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "program Sample Radio Basics", "program Extra 2024-2028",
                          "user Technician 2026-2030", "user Extra 2024-2028 (missing)"}));
}

// A catalogue may be anything within the limit for text: empty lines name
// no pool, only the first pools of a long list are offered, and lines with
// a NUL byte make one problem between them.
TEST(Catalogue, AnyCatalogueIsReadInBoundedMemory) {
    TempDir dir;
    const Folder program(dir, "program"), user(dir, "user");
    // 16 MiB of empty lines: they name no pool and report no problem.
    program.WriteCatalogue(std::string(16u << 20, '\n'));
    std::string names;
    // Lines are added until 8 MiB is reached, far more than 1000 of them.
    for (int i = 0; names.size() < (8u << 20); ++i)
        names += "Pool " + std::to_string(i) + "\n";
    user.WriteCatalogue(std::string("A\0\nB\0\n", 6) + names);

    const Catalogue catalogue = Catalogue::Read(program.path, user.path);
    ASSERT_EQ(catalogue.entries.size(), Catalogue::kMostEntries);
    EXPECT_EQ(catalogue.entries.front().name, "Pool 0");
    EXPECT_EQ(catalogue.entries.back().name, "Pool 999");
    EXPECT_EQ(catalogue.problems,
              (std::vector<std::string>{
                  "The pool catalogue " + user.path +
                      "exams/exams lists more than 1000 pools: only the first 1000 are offered.",
                  "2 lines of the pool catalogue " + user.path +
                      "exams/exams, the first line 1, hold a NUL byte and name no file: they are "
                      "left out."}));
}
