#pragma once

#include "QuestionRecord.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class Exam;
struct sqlite3;

// The user's study history: every answer judged, kept at once in a SQLite
// database on the user's own machine, with each question's record (the
// fold of its answers) beside it, and the pool chosen last. Each answer is a
// transaction of its own in a WAL journal, so that an answer stored survives
// the program being killed, and two programs at once both record all they
// are given (each waits its turn for up to two seconds).
//
// A history that cannot be used never stops a test: each operation says
// what went wrong through the reporter, once per run for each problem, and
// returns; a damaged file is moved aside under a new name and a new history
// begun; a history of a newer version is left as it is and nothing is
// recorded during the run.
//
// The file is data, never code: it is used only when its schema is exactly
// what this program makes for its version, its journal is its own, and
// (while it is small enough to check quickly) every page is sound; no
// statement runs longer than a few seconds. A file that is not as the
// program made it is set aside like a damaged one.
class StudyHistory {
public:
    // A pool edition, by its name and effective date, so that editions never mix.
    struct Pool {
        std::string name;
        std::string effective;
    };
    static Pool PoolOf(const Exam& exam);

    // Told each problem once per run: what happened, with the file's path,
    // the reason and what follows.
    using Reporter = std::function<void(const std::string& message)>;

    // The history in the file at path, made with its folder when missing. An
    // empty path means that no folder is known for it.
    explicit StudyHistory(const std::string& a_path, Reporter a_reporter = nullptr);
    ~StudyHistory();
    StudyHistory(const StudyHistory&) = delete;
    StudyHistory& operator=(const StudyHistory&) = delete;

    const std::string& Path() const { return path; }
    // Whether the history is open: false when it could not be opened or is
    // of a newer version, and nothing is recorded during this run.
    bool Usable() const { return db != nullptr; }
    // Whether the answers are being kept: the history is usable and the
    // latest answer was kept.
    bool Keeping() const { return Usable() && last_kept; }
    // Every problem said so far, in order.
    const std::vector<std::string>& Problems() const { return problems; }

    // Keeps one judged answer given at `time` (seconds since 1970-01-01 UTC)
    // on `day` (the local calendar day, Date::DayNumber). False when it was
    // not kept.
    bool Record(const Pool& pool, const std::string& question, bool correct, std::int64_t time,
                int day);
    // The records of the pool's questions that were ever answered.
    QuestionRecords Records(const Pool& pool);
    // Removes the pool's answers and records. False when that failed.
    bool Forget(const Pool& pool);

    // The pool file chosen last time; empty when none is known.
    std::string LastPool();
    void SetLastPool(const std::string& pool_file);

    // The version of the file's tables that this program reads and writes.
    static constexpr int kSchemaVersion = 3;

private:
    // Opens the file, making its tables when new. A damaged file is moved
    // aside and a new one begun.
    void Open();
    void OpenFile();
    void Close();
    // Moves the damaged file aside, or one not as the program made it
    // (foreign); false, having said so, when it cannot be.
    bool MoveAside(const std::string& reason, bool foreign);
    // Moves a journal that is not the file's own aside before the file is
    // opened; false, having said so, when it cannot be.
    bool MoveJournalAside(const std::string& reason);
    // Gives the statements of the work about to begin their time.
    void StartWork();
    // Runs the work; a failure is said with `failed` ("An answer could not be
    // kept in") before the path and `follows` after the reason. A damaged
    // file is moved aside, and the work done again in the new history.
    template <typename Work>
    bool Run(const std::string& failed, const std::string& follows, Work work);
    void Tell(const std::string& message);

    std::string path;
    Reporter reporter;
    sqlite3* db = nullptr;
    std::set<std::string> told;
    std::set<std::string> told_reasons;
    std::vector<std::string> problems;
    std::chrono::steady_clock::time_point deadline;
    bool last_kept = true;
};
