#include "StudyHistory.h"

#include "Exam.h"
#include "Fsrs.h"
#include "PlatformFiles.h"
#include "PoolEdition.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>

namespace {

constexpr int kBusyMilliseconds = 2000;

// The tables of version 3. The answers are the history itself; the records
// of the questions are kept beside them, updated in the same transaction, so
// that progress is read from one row per question however long the history.
const char* const kSchema = R"(
CREATE TABLE pools (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    effective TEXT NOT NULL,
    UNIQUE (name, effective)
);
CREATE TABLE answers (
    pool INTEGER NOT NULL REFERENCES pools (id),
    question TEXT NOT NULL,
    time INTEGER NOT NULL, -- seconds since 1970-01-01 UTC
    correct INTEGER NOT NULL, -- 1 right, 0 wrong
    day INTEGER -- the local calendar day it was given on, days since 1970-01-01
);
CREATE TABLE settings (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
) WITHOUT ROWID;
)";

// The records: QuestionRecord, one row per question answered.
const char* const kQuestions = R"(
CREATE TABLE questions (
    pool INTEGER NOT NULL REFERENCES pools (id),
    question TEXT NOT NULL,
    answers INTEGER NOT NULL,
    recent INTEGER NOT NULL, -- the latest answers, the latest in bit 0
    last_day INTEGER NOT NULL, -- local calendar day, days since 1970-01-01
    first_right INTEGER NOT NULL,
    stability REAL NOT NULL,
    difficulty REAL NOT NULL,
    k_k REAL NOT NULL,
    k_n REAL NOT NULL,
    n_k REAL NOT NULL,
    n_n REAL NOT NULL,
    paces BLOB, -- the stabilities and folds of every pace, as doubles
    PRIMARY KEY (pool, question)
) WITHOUT ROWID;
)";

// From version 1: each answer's day is the local calendar day of its time by
// the time zone of today (version 1 counted days by the local calendar too,
// but kept only the latest day of each question), and the records of the
// questions are made again from the answers.
const char* const kFromVersion1 = R"(
ALTER TABLE answers ADD COLUMN day INTEGER;
UPDATE answers SET day = CAST(strftime('%s', time, 'unixepoch', 'localtime') AS INTEGER) / 86400;
DROP TABLE questions;
)";

// From version 2: the records are made again from the answers, now with
// every pace.
const char* const kFromVersion2 = R"(
DROP TABLE questions;
)";

// A failed SQLite call, with a reason a user can read.
struct Failure {
    int code;
    std::string reason;
};

std::string Reason(sqlite3* db, int code) {
    const int primary = code & 0xff;
    const int system_error = db ? sqlite3_system_errno(db) : 0;
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "another program kept it locked for more than " +
               std::to_string(kBusyMilliseconds / 1000) + " seconds";
    case SQLITE_CORRUPT:
        return "the file is damaged";
    case SQLITE_NOTADB:
        return "the file is not a study history (not a SQLite database)";
    case SQLITE_READONLY:
        return system_error != 0 ? std::strerror(system_error)
                                 : "it may be read but not written (the file or its folder)";
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_PERM:
        // The system's own text says most: "Permission denied", "No space
        // left on device", "Read-only file system".
        if (system_error != 0)
            return std::strerror(system_error);
        break;
    default:
        break;
    }
    return sqlite3_errstr(code);
}

bool Damaged(int code) {
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

void Check(sqlite3* db, int code) {
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
        throw Failure{code, Reason(db, code)};
}

// One prepared statement: values are only ever bound, never written into SQL.
class Statement {
public:
    Statement(sqlite3* a_db, const char* sql) : db(a_db) {
        Check(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr));
    }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& text) {
        Check(db, sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                                    SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        Check(db, sqlite3_bind_int64(statement, index, value));
        return *this;
    }
    // True while there is a row to read.
    bool Step() {
        const int code = sqlite3_step(statement);
        Check(db, code);
        return code == SQLITE_ROW;
    }
    Statement& Bind(int index, const std::vector<double>& values) {
        Check(db, sqlite3_bind_blob(statement, index, values.data(),
                                    static_cast<int>(values.size() * sizeof(double)),
                                    SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int index, double value) {
        Check(db, sqlite3_bind_double(statement, index, value));
        return *this;
    }
    std::int64_t Integer(int column) const { return sqlite3_column_int64(statement, column); }
    double Real(int column) const { return sqlite3_column_double(statement, column); }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return text ? std::string(text,
                                  static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                    : std::string();
    }
    // A blob of doubles; empty when it is not whole doubles.
    std::vector<double> Reals(int column) const {
        const void* blob = sqlite3_column_blob(statement, column);
        const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
        if (!blob || bytes % sizeof(double) != 0)
            return {};
        std::vector<double> values(bytes / sizeof(double));
        std::memcpy(values.data(), blob, bytes);
        return values;
    }

private:
    sqlite3* db;
    sqlite3_stmt* statement = nullptr;
};

// Runs each statement of a script in turn, each prepared.
void RunScript(sqlite3* db, const char* script) {
    while (script && *script) {
        sqlite3_stmt* statement = nullptr;
        const char* rest = nullptr;
        Check(db, sqlite3_prepare_v2(db, script, -1, &statement, &rest));
        int code = SQLITE_OK;
        if (statement) {
            while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            }
            sqlite3_finalize(statement);
        }
        Check(db, code);
        script = rest;
    }
}

// A write transaction, taken at once so that two programs take turns, and
// rolled back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* a_db) : db(a_db) { Statement(db, "BEGIN IMMEDIATE").Step(); }
    ~Transaction() {
        if (!committed)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        Statement(db, "COMMIT").Step();
        committed = true;
    }

private:
    sqlite3* db;
    bool committed = false;
};

int SchemaVersion(sqlite3* db) {
    Statement version(db, "PRAGMA user_version");
    return version.Step() ? static_cast<int>(version.Integer(0)) : 0;
}

// The pool's row, made when `make` is set; 0 when there is none.
std::int64_t PoolId(sqlite3* db, const StudyHistory::Pool& pool, bool make) {
    if (make)
        Statement(db, "INSERT OR IGNORE INTO pools (name, effective) VALUES (?1, ?2)")
            .Bind(1, pool.name)
            .Bind(2, pool.effective)
            .Step();
    Statement find(db, "SELECT id FROM pools WHERE name = ?1 AND effective = ?2");
    find.Bind(1, pool.name).Bind(2, pool.effective);
    return find.Step() ? find.Integer(0) : 0;
}

// The columns of a question's record, in the order ReadColumns takes them.
const std::string kRecordColumns =
    "answers, recent, last_day, first_right, stability, difficulty, k_k, k_n, n_k, n_n, paces";

// The stabilities and folds of every pace, in one list.
std::vector<double> PacesOf(const QuestionRecord& record) {
    std::vector<double> values(record.curve_stability.begin(), record.curve_stability.end());
    for (const QuestionRecord::Fold& fold : record.folds)
        values.insert(values.end(), {fold.k_k, fold.k_n, fold.n_k, fold.n_n, fold.log_scale});
    return values;
}

// Takes up the paces kept; false when they cannot be a record's.
bool ReadPaces(const std::vector<double>& values, QuestionRecord& record) {
    if (values.size() != record.curve_stability.size() + 5 * record.folds.size())
        return false;
    for (const double value : values)
        if (!std::isfinite(value))
            return false;
    auto next = values.begin();
    for (double& stability : record.curve_stability) {
        stability = *next++;
        if (stability < 0.01)
            return false;
    }
    for (QuestionRecord::Fold& fold : record.folds) {
        fold = {next[0], next[1], next[2], next[3], next[4]};
        next += 5;
        if (fold.k_k < 0 || fold.k_n < 0 || fold.n_k < 0 || fold.n_n < 0 ||
            fold.k_k + fold.k_n + fold.n_k + fold.n_n == 0)
            return false;
    }
    return true;
}

// The record from the columns of `statement` from `first` on.
QuestionRecord ReadColumns(const Statement& statement, int first) {
    QuestionRecord record;
    record.answers = static_cast<int>(statement.Integer(first));
    record.recent = static_cast<std::uint32_t>(statement.Integer(first + 1));
    record.last_day = static_cast<int>(statement.Integer(first + 2));
    record.first_right = statement.Integer(first + 3) != 0;
    record.stability = statement.Real(first + 4);
    record.difficulty = statement.Real(first + 5);
    record.k_k = statement.Real(first + 6);
    record.k_n = statement.Real(first + 7);
    record.n_k = statement.Real(first + 8);
    record.n_n = statement.Real(first + 9);
    // A file changed by hand must not turn figures into nonsense: what
    // cannot be a memory is taken as a question just missed.
    const auto unusable = [](double value) { return !std::isfinite(value) || value < 0; };
    if (unusable(record.stability) || record.stability < 0.01)
        record.stability = Fsrs::InitialStability(Fsrs::kAgain);
    record.difficulty =
        std::isfinite(record.difficulty) ? std::clamp(record.difficulty, 1.0, 10.0) : 10.0;
    if (unusable(record.k_k) || unusable(record.k_n) || unusable(record.n_k) ||
        unusable(record.n_n) || record.k_k + record.k_n + record.n_k + record.n_n == 0) {
        record.k_k = record.k_n = record.n_k = 0;
        record.n_n = 1;
    }
    // Paces lost or changed by hand tell nothing of the student's pace.
    if (!ReadPaces(statement.Reals(first + 10), record))
        record.FoldsFromDefault();
    return record;
}

// The question's record as kept so far. The statement is done with before
// the transaction commits: a statement left open would keep the journal
// from ever being written back into the file.
QuestionRecord ReadRecord(sqlite3* db, std::int64_t pool_id, const std::string& question) {
    Statement read(
        db,
        ("SELECT " + kRecordColumns + " FROM questions WHERE pool = ?1 AND question = ?2").c_str());
    if (read.Bind(1, pool_id).Bind(2, question).Step())
        return ReadColumns(read, 0);
    return QuestionRecord();
}

void WriteRecord(sqlite3* db, std::int64_t pool_id, const std::string& question,
                 const QuestionRecord& record) {
    Statement(db, ("INSERT OR REPLACE INTO questions (pool, question, " + kRecordColumns +
                   ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)")
                      .c_str())
        .Bind(1, pool_id)
        .Bind(2, question)
        .Bind(3, std::int64_t{record.answers})
        .Bind(4, std::int64_t{record.recent})
        .Bind(5, std::int64_t{record.last_day})
        .Bind(6, std::int64_t{record.first_right ? 1 : 0})
        .Bind(7, record.stability)
        .Bind(8, record.difficulty)
        .Bind(9, record.k_k)
        .Bind(10, record.k_n)
        .Bind(11, record.n_k)
        .Bind(12, record.n_n)
        .Bind(13, PacesOf(record))
        .Step();
}

// Makes every question's record again from its answers, in the order they
// were kept.
void RebuildRecords(sqlite3* db) {
    std::map<std::pair<std::int64_t, std::string>, QuestionRecord> records;
    {
        Statement read(db, "SELECT pool, question, correct, day FROM answers ORDER BY rowid");
        while (read.Step())
            records[{read.Integer(0), read.Text(1)}].Add(read.Integer(2) != 0,
                                                         static_cast<int>(read.Integer(3)));
    }
    for (const auto& [key, record] : records)
        WriteRecord(db, key.first, key.second, record);
}

bool Exists(const std::string& name) {
    PlatformFiles::Status status;
    return PlatformFiles::GetStatus(name, status) == 0;
}

// A name beside path for its damaged copy, with today's date and a number
// when that is taken: history.damaged-2026-03-01.sqlite.
std::string AsideName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    const bool has_extension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = has_extension ? path.substr(0, dot) : path;
    const std::string extension = has_extension ? path.substr(dot) : std::string();
    const std::string base = stem + ".damaged-" + PoolEdition::Today().Iso();
    std::string name = base + extension;
    for (int n = 2; Exists(name) || Exists(name + "-wal"); ++n)
        name = base + "-" + std::to_string(n) + extension;
    return name;
}

} // namespace

StudyHistory::Pool StudyHistory::PoolOf(const Exam& exam) {
    return {exam.name, exam.date};
}

StudyHistory::StudyHistory(const std::string& a_path, Reporter a_reporter)
    : path(a_path), reporter(std::move(a_reporter)) {
    Open();
}

StudyHistory::~StudyHistory() {
    Close();
}

void StudyHistory::Tell(const std::string& message) {
    if (!told.insert(message).second)
        return;
    problems.push_back(message);
    if (reporter)
        reporter(message);
}

void StudyHistory::Open() {
    const std::string not_kept = ". Your answers are not kept during this run; the tests work as "
                                 "before.";
    if (path.empty()) {
        Tell("The study history cannot be kept: no home folder is known to keep it in" + not_kept);
        return;
    }
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos && slash > 0) {
        std::error_code error;
        std::filesystem::create_directories(PlatformFiles::Path(path.substr(0, slash)), error);
        if (error) {
            Tell("The study history " + path + " cannot be made: " + error.message() + not_kept);
            return;
        }
    }
    // Only a file: SQLite would wait for ever on a FIFO put in its place.
    PlatformFiles::Status status;
    if (PlatformFiles::GetStatus(path, status) == 0 && !S_ISREG(status.st_mode)) {
        Tell("The study history " + path + " cannot be used: it is not a regular file" + not_kept);
        return;
    }
    // Two programs that open the history at the same moment may find it
    // locked without SQLite waiting: it returns at once where waiting could
    // deadlock (switching a new file to WAL while the other reads it). Such
    // an open is tried again, for as long as a lock is waited for elsewhere.
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            OpenFile();
            return;
        } catch (const Failure& failure) {
            Close();
            if ((failure.code & 0xff) == SQLITE_BUSY &&
                std::chrono::steady_clock::now() < give_up) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                --attempt;
                continue;
            }
            if (attempt == 0 && Damaged(failure.code)) {
                if (!MoveAside(failure.reason))
                    return;
                continue;
            }
            Tell("The study history " + path + " cannot be used: " + failure.reason + not_kept);
            return;
        }
    }
}

void StudyHistory::OpenFile() {
    const int opened =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK)
        throw Failure{opened, Reason(db, opened)};
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyMilliseconds);

    // The version is read before anything is written: a newer history is
    // left exactly as it is.
    const int version = SchemaVersion(db);
    if (version > kSchemaVersion) {
        Close();
        Tell("The study history " + path +
             " was written by a newer version of Zorvane (its "
             "version " +
             std::to_string(version) + ", this program's " + std::to_string(kSchemaVersion) +
             "). It is left as it is, and your answers are not kept during this run; a newer "
             "Zorvane keeps using it.");
        return;
    }
    // The questions' records are read at every start and with every answer:
    // a damaged page there is found now, not in the middle of a test. (The
    // whole file would take tens of milliseconds a year of answers, at every
    // start; the answers themselves are read only when they are forgotten.)
    if (version == kSchemaVersion) {
        Statement check(db, "PRAGMA quick_check(questions)");
        if (check.Step() && check.Text(0) != "ok")
            throw Failure{SQLITE_CORRUPT, Reason(db, SQLITE_CORRUPT)};
    }

    // A killed program loses nothing with WAL and NORMAL: each commit is in
    // the journal before the call returns. Only a power cut may lose the
    // latest answers, never the file.
    Statement(db, "PRAGMA journal_mode = WAL").Step();
    Statement(db, "PRAGMA synchronous = NORMAL").Step();
    if (version < kSchemaVersion) {
        Transaction transaction(db);
        // Another program may have made or upgraded the tables meanwhile.
        const int now = SchemaVersion(db);
        if (now < kSchemaVersion) {
            RunScript(db, now == 0 ? kSchema : now == 1 ? kFromVersion1 : kFromVersion2);
            RunScript(db, kQuestions);
            RebuildRecords(db);
            RunScript(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
        }
        transaction.Commit();
    }
}

void StudyHistory::Close() {
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
}

bool StudyHistory::MoveAside(const std::string& reason) {
    Close();
    const std::string aside = AsideName(path);
    std::error_code error;
    std::filesystem::rename(PlatformFiles::Path(path), PlatformFiles::Path(aside), error);
    // The journals go with the file: a new history must not take up the old one's.
    for (const char* journal : {"-wal", "-shm"})
        if (!error && Exists(path + journal))
            std::filesystem::rename(PlatformFiles::Path(path + journal),
                                    PlatformFiles::Path(aside + journal), error);
    if (error) {
        Tell("The study history " + path + " is damaged (" + reason +
             ") and cannot be moved aside: " + error.message() +
             ". Your answers are not kept during this run; the tests work as before.");
        return false;
    }
    Tell("The study history " + path + " was damaged (" + reason + "). It is kept as " + aside +
         ", and a new history has begun.");
    return true;
}

template <typename Work>
bool StudyHistory::Run(const std::string& failed, const std::string& follows, Work work) {
    for (int attempt = 0; attempt < 2 && db; ++attempt) {
        try {
            work();
            return true;
        } catch (const Failure& failure) {
            if (attempt == 0 && Damaged(failure.code)) {
                if (MoveAside(failure.reason))
                    Open();
                continue;
            }
            Tell(failed + " the study history " + path + ": " + failure.reason + ". " + follows);
            return false;
        }
    }
    return false;
}

bool StudyHistory::Record(const Pool& pool, const std::string& question, bool correct,
                          std::int64_t time, int day) {
    return Run("An answer could not be kept in",
               "The test goes on; later answers are kept once the history can be written again.",
               [&] {
                   Transaction transaction(db);
                   const std::int64_t pool_id = PoolId(db, pool, true);
                   Statement(db, "INSERT INTO answers (pool, question, time, correct, day) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5)")
                       .Bind(1, pool_id)
                       .Bind(2, question)
                       .Bind(3, time)
                       .Bind(4, std::int64_t{correct ? 1 : 0})
                       .Bind(5, std::int64_t{day})
                       .Step();
                   QuestionRecord record = ReadRecord(db, pool_id, question);
                   record.Add(correct, day);
                   WriteRecord(db, pool_id, question, record);
                   transaction.Commit();
               });
}

QuestionRecords StudyHistory::Records(const Pool& pool) {
    QuestionRecords records;
    Run("The progress could not be read from",
        "The test goes on; what was recorded before is not shown.", [&] {
            records.clear();
            Statement read(db, ("SELECT q.question, " + kRecordColumns +
                                " FROM questions AS q JOIN pools AS p ON p.id = q.pool "
                                "WHERE p.name = ?1 AND p.effective = ?2")
                                   .c_str());
            read.Bind(1, pool.name).Bind(2, pool.effective);
            while (read.Step())
                records[read.Text(0)] = ReadColumns(read, 1);
        });
    return records;
}

bool StudyHistory::Forget(const Pool& pool) {
    return Run("The progress could not be forgotten in", "It is kept as it was.", [&] {
        Transaction transaction(db);
        const std::int64_t pool_id = PoolId(db, pool, false);
        Statement(db, "DELETE FROM answers WHERE pool = ?1").Bind(1, pool_id).Step();
        Statement(db, "DELETE FROM questions WHERE pool = ?1").Bind(1, pool_id).Step();
        transaction.Commit();
    });
}

std::string StudyHistory::LastPool() {
    std::string pool_file;
    Run("The pool chosen last time could not be read from", "The pool dialog offers as before.",
        [&] {
            Statement read(db, "SELECT value FROM settings WHERE name = ?1");
            if (read.Bind(1, std::string("last pool")).Step())
                pool_file = read.Text(0);
        });
    return pool_file;
}

void StudyHistory::SetLastPool(const std::string& pool_file) {
    Run("The pool chosen could not be kept in", "The pool dialog offers as before next time.", [&] {
        Statement(db, "INSERT OR REPLACE INTO settings (name, value) VALUES (?1, ?2)")
            .Bind(1, std::string("last pool"))
            .Bind(2, pool_file)
            .Step();
    });
}
