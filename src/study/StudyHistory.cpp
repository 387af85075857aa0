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
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <system_error>
#include <thread>

namespace {

constexpr int kBusyMilliseconds = 2000;
// A file says a version between this program's and this one when a later
// Zorvane wrote it; any other number (below 0, or random bytes in its
// header) is no version Zorvane ever wrote, and the file is set aside.
constexpr int kNewestPlausibleVersion = 1000;
// A file up to this size is checked whole at every start: a million
// answers make 20 MB, checked in a seventh of a second. A larger one (years
// of answers) is checked in the questions' records only.
constexpr long long kWholeCheckBytes = 32LL << 20;
// No statement runs longer: all the answers of years are read in well under
// a second, and a file that asks for more is no history this program wrote.
constexpr std::chrono::seconds kStatementLimit(5);
// No value the program keeps is anywhere near this long.
constexpr int kLongestValue = 1 << 20;
// The journal is written back into the file every thousand pages: a larger
// one was never this program's.
constexpr long long kLargestJournal = 64LL << 20;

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

// The records of version 2, which kept no paces.
const char* const kQuestionsVersion2 = R"(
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
    PRIMARY KEY (pool, question)
) WITHOUT ROWID;
)";

// The tables of version 1, as that version made them: a file of it is
// recognised by them, then brought up to the newest.
const char* const kVersion1 = R"(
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
    correct INTEGER NOT NULL -- 1 right, 0 wrong
);
CREATE TABLE questions (
    pool INTEGER NOT NULL REFERENCES pools (id),
    question TEXT NOT NULL,
    answers INTEGER NOT NULL,
    recent INTEGER NOT NULL, -- the latest answers, the latest in bit 0
    last_day INTEGER NOT NULL, -- local calendar day, days since 1970-01-01
    box INTEGER NOT NULL,
    PRIMARY KEY (pool, question)
) WITHOUT ROWID;
CREATE TABLE settings (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
) WITHOUT ROWID;
PRAGMA user_version = 1;
)";

// The forms a file of each version this program knows may have, each as the
// scripts that make it: made new by that version, or brought up to it from
// an earlier one (SQLite keeps the words of an added column in the table's
// definition, so an upgraded file reads otherwise than a new one).
using SchemaForm = std::vector<const char*>;
std::vector<SchemaForm> SchemaForms(int version) {
    switch (version) {
    case 1:
        return {{kVersion1}};
    case 2:
        return {{kSchema, kQuestionsVersion2}, {kVersion1, kFromVersion1, kQuestionsVersion2}};
    case 3: // the records are made anew from version 2 on, the answers kept
        return {{kSchema, kQuestions}, {kVersion1, kFromVersion1, kQuestions}};
    default:
        return {};
    }
}

// A failed SQLite call, with a reason a user can read.
struct Failure {
    int code;
    std::string reason;
    // The file is not as this program made it: it is set aside whole.
    bool foreign = false;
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
        return "it is not a SQLite database";
    case SQLITE_INTERRUPT:
        return "it took longer than " + std::to_string(kStatementLimit.count()) +
               " seconds, far more than a study history needs";
    case SQLITE_TOOBIG:
        return "it holds a value far longer than any Zorvane keeps";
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

bool Damaged(const Failure& failure) {
    return failure.foreign || (failure.code & 0xff) == SQLITE_CORRUPT ||
           (failure.code & 0xff) == SQLITE_NOTADB;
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

// The objects of a file's schema, each as 'type "name"', its table and its
// SQL on lines of their own, in
// order: what SQLite runs when the file is used (a trigger runs with every
// insert) is only ever what this program made.
using Schema = std::vector<std::string>;

Schema SchemaOf(sqlite3* db) {
    Schema schema;
    Statement list(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
    while (list.Step())
        schema.push_back(list.Text(0) + " \"" + list.Text(1) + "\"\n" + list.Text(2) + "\n" +
                         list.Text(3));
    return schema;
}

// The schema of a file of one form, made in memory by its scripts.
Schema ExpectedSchema(const SchemaForm& form) {
    sqlite3* made = nullptr;
    sqlite3_open_v2(":memory:", &made, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closed(made, sqlite3_close_v2);
    for (const char* script : form)
        RunScript(made, script);
    return SchemaOf(made);
}

// Why the file's schema is none of the version's forms, or empty when it is
// one; the difference is told against the form a new file has.
std::string SchemaDiffers(sqlite3* db, int version) {
    const Schema found = SchemaOf(db);
    const std::vector<SchemaForm> forms = SchemaForms(version);
    if (forms.empty())
        return "its version " + std::to_string(version) + " is none that Zorvane writes";
    for (const SchemaForm& form : forms)
        if (ExpectedSchema(form) == found)
            return std::string();
    const Schema expected = ExpectedSchema(forms.front());
    const auto named = [](const std::string& object) {
        return object.substr(0, object.find('\n'));
    };
    for (const std::string& object : found) {
        if (std::find(expected.begin(), expected.end(), object) != expected.end())
            continue;
        const bool ours = std::any_of(expected.begin(), expected.end(), [&](const std::string& e) {
            return named(e) == named(object);
        });
        return ours ? "its " + named(object) + " is not as Zorvane makes it"
                    : "it holds the " + named(object) + ", which Zorvane did not make";
    }
    for (const std::string& object : expected)
        if (std::find(found.begin(), found.end(), object) == found.end())
            return "it lacks the " + named(object) + " that Zorvane makes";
    return "its tables are not as Zorvane makes them";
}

// The history's own number, in its header; 0 until it has one.
std::int64_t HistoryNumber(sqlite3* db) {
    Statement number(db, "PRAGMA application_id");
    return number.Step() ? number.Integer(0) : 0;
}

void SetHistoryNumber(sqlite3* db, std::int64_t number) {
    // A number of this program's own, never a value from the file.
    const std::string sql = "PRAGMA application_id = " + std::to_string(std::int32_t(number));
    Statement(db, sql.c_str()).Step();
}

// A write transaction, taken at once so that two programs take turns, and
// rolled back unless committed. It writes the history's number again, so
// that the transaction carries the page of the header in the journal, and
// the journal is known for the history's own (see ForeignJournal): every
// write of the history is made in one.
class Transaction {
public:
    explicit Transaction(sqlite3* a_db) : db(a_db) {
        Statement(db, "BEGIN IMMEDIATE").Step();
        SetHistoryNumber(db, HistoryNumber(db));
    }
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

// A read transaction: what is read in it is one state of the file.
class ReadSnapshot {
public:
    explicit ReadSnapshot(sqlite3* a_db) : db(a_db) { Statement(db, "BEGIN").Step(); }
    ~ReadSnapshot() { End(); }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;
    void End() {
        if (db)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        db = nullptr;
    }

private:
    sqlite3* db;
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

// A name beside path for a copy set aside, with why, today's date and a
// number when that is taken: history.damaged-2026-03-01.sqlite.
std::string AsideName(const std::string& path, const std::string& why) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    const bool has_extension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = has_extension ? path.substr(0, dot) : path;
    const std::string extension = has_extension ? path.substr(dot) : std::string();
    const std::string base = stem + "." + why + "-" + PoolEdition::Today().Iso();
    std::string name = base + extension;
    for (int n = 2; Exists(name) || Exists(name + "-wal"); ++n)
        name = base + "-" + std::to_string(n) + extension;
    return name;
}

std::uint32_t BigEndian(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

// SQLite's checksum of a journal's header and frames, carried on from sum.
void JournalChecksum(bool big_endian, const unsigned char* bytes, std::size_t size,
                     std::uint32_t sum[2]) {
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        std::uint32_t word[2];
        for (int n = 0; n < 2; ++n) {
            const unsigned char* b = bytes + at + 4 * n;
            word[n] = big_endian ? BigEndian(b)
                                 : std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 |
                                       std::uint32_t(b[1]) << 8 | std::uint32_t(b[0]);
        }
        sum[0] += word[0] + sum[1];
        sum[1] += word[1] + sum[0];
    }
}

// Why the journal (the -wal file) beside the history at path is not the
// history's own, or empty when it may be. SQLite applies whatever journal it
// finds beside a file, another database's too, and the answers in the file
// would be overwritten with that database's pages; nothing in SQLite's
// files ties the two together. So each history has a number of its own,
// drawn when it is made, in its header (the application id), and every
// transaction of this program writes the header's page: each transaction
// in a journal of the history carries that page, with that number. A
// history of an earlier program that has no number yet is checked only as
// SQLite checks (the journal's header, its checksums and its page size).
std::string ForeignJournal(const std::string& path) {
    const std::string journal = path + "-wal";
    std::error_code error;
    const auto journal_size = std::filesystem::file_size(PlatformFiles::Path(journal), error);
    if (error || journal_size == 0)
        return std::string();
    // Another program has the history open: the journal is its own work.
    if (PlatformFiles::ByteLockedElsewhere(path + "-shm", 128))
        return std::string();
    if (journal_size > static_cast<unsigned long long>(kLargestJournal))
        return "it is larger than any journal Zorvane writes";

    unsigned char header[100] = {};
    std::ifstream file(PlatformFiles::Path(path), std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return file.gcount() == 0 ? "the history itself is empty" : std::string();
    if (std::memcmp(header, "SQLite format 3", 16) != 0)
        return std::string(); // the file itself is damaged, and set aside with its journal
    if (header[18] != 2 || header[19] != 2)
        return "the history does not keep a journal of this kind";
    const std::uint32_t page_size =
        header[16] == 0 && header[17] == 1 ? 65536u : (unsigned(header[16]) << 8 | header[17]);
    const std::uint32_t number = BigEndian(header + 68);

    std::ifstream in(PlatformFiles::Path(journal), std::ios::binary);
    unsigned char wal[32] = {};
    if (!in.read(reinterpret_cast<char*>(wal), sizeof wal))
        return std::string(); // shorter than a header: SQLite takes it for none
    const std::uint32_t magic = BigEndian(wal);
    const bool big_endian = (magic & 1) != 0;
    std::uint32_t sum[2] = {0, 0};
    JournalChecksum(big_endian, wal, 24, sum);
    if ((magic & ~1u) != 0x377f0682 || BigEndian(wal + 4) != 3007000 ||
        sum[0] != BigEndian(wal + 24) || sum[1] != BigEndian(wal + 28))
        return "its header is not a valid journal's";
    if (BigEndian(wal + 8) != page_size)
        return "its pages are not the size of the history's";

    // The frames SQLite would apply: each valid one, up to the last commit.
    // Each transaction must write the history's first page, with its number.
    std::vector<unsigned char> frame(24 + page_size);
    bool has_first_page = false;
    bool foreign_first_page = false;
    while (in.read(reinterpret_cast<char*>(frame.data()),
                   static_cast<std::streamsize>(frame.size()))) {
        if (std::memcmp(frame.data() + 8, wal + 16, 8) != 0)
            break;
        JournalChecksum(big_endian, frame.data(), 8, sum);
        JournalChecksum(big_endian, frame.data() + 24, page_size, sum);
        if (sum[0] != BigEndian(frame.data() + 16) || sum[1] != BigEndian(frame.data() + 20))
            break;
        if (BigEndian(frame.data()) == 1) {
            has_first_page = true;
            foreign_first_page = foreign_first_page || BigEndian(frame.data() + 24 + 68) != number;
        }
        if (BigEndian(frame.data() + 4) != 0) { // a commit
            if (number != 0 && foreign_first_page)
                return "its transactions are another database's";
            if (number != 0 && !has_first_page)
                return "its transactions are not this program's";
            has_first_page = false;
        }
    }
    return std::string();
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
    // A journal that is not the file's own is never applied to it.
    const std::string foreign = ForeignJournal(path);
    if (!foreign.empty() && !MoveJournalAside(foreign))
        return;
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
            if (attempt == 0 && Damaged(failure)) {
                if (!MoveAside(failure.reason, failure.foreign))
                    return;
                continue;
            }
            Tell("The study history " + path + " cannot be used: " + failure.reason + not_kept);
            return;
        }
    }
}

namespace {

// Ends any statement that runs past the deadline of the work it is part of.
int PastDeadline(void* deadline) {
    return std::chrono::steady_clock::now() >
           *static_cast<std::chrono::steady_clock::time_point*>(deadline);
}

} // namespace

void StudyHistory::OpenFile() {
    const int opened =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK)
        throw Failure{opened, Reason(db, opened)};
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    // The file is data, never code: its schema may not change but through
    // this program's own statements, runs no function that could do harm,
    // and holds no trigger or view that SQLite would run (the schema is
    // checked below too). A statement that runs long is ended.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
#ifdef SQLITE_DBCONFIG_TRUSTED_SCHEMA
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
#endif
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
#ifdef SQLITE_DBCONFIG_ENABLE_VIEW
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
#endif
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kLongestValue);
    sqlite3_progress_handler(db, 10000, PastDeadline, &deadline);
    StartWork();
    Statement(db, "PRAGMA trusted_schema = OFF").Step();

    // The version is read before anything is written: a newer history is
    // left exactly as it is. Version and schema are read in one snapshot:
    // another program may be making the tables of a new file meanwhile.
    ReadSnapshot snapshot(db);
    const int version = SchemaVersion(db);
    if (version > kNewestPlausibleVersion || version < 0)
        throw Failure{
            SQLITE_CORRUPT,
            "its version number " + std::to_string(version) + " is none that Zorvane writes", true};
    if (version > kSchemaVersion) {
        snapshot.End();
        Close();
        Tell("The study history " + path +
             " was written by a newer version of Zorvane (its "
             "version " +
             std::to_string(version) + ", this program's " + std::to_string(kSchemaVersion) +
             "). It is left as it is, and your answers are not kept during this run; a newer "
             "Zorvane keeps using it.");
        return;
    }
    // A file the program did not make, or one changed by something else.
    if (version == 0 && !SchemaOf(db).empty())
        throw Failure{SQLITE_CORRUPT, "it is another program's database", true};
    if (version > 0) {
        const std::string differs = SchemaDiffers(db, version);
        if (!differs.empty())
            throw Failure{SQLITE_CORRUPT, differs, true};
    }
    // The whole file is checked while that is quick; beyond, the questions'
    // records, which are read at every start and with every answer, so that
    // a damaged page there is found now, not in the middle of a test (the
    // answers themselves are read only when they are forgotten).
    if (version > 0) {
        std::error_code error;
        const auto size = std::filesystem::file_size(PlatformFiles::Path(path), error);
        const bool whole = !error && size <= static_cast<unsigned long long>(kWholeCheckBytes);
        Statement check(db, whole ? "PRAGMA quick_check" : "PRAGMA quick_check(questions)");
        if (check.Step() && check.Text(0) != "ok")
            throw Failure{SQLITE_CORRUPT, Reason(db, SQLITE_CORRUPT)};
    }
    snapshot.End();
    // A file that may be read but not written keeps nothing: said now, once.
    if (sqlite3_db_readonly(db, "main") == 1)
        throw Failure{SQLITE_READONLY, Reason(db, SQLITE_READONLY)};

    // The number is drawn once, before the journal is first used, so that
    // the file itself carries it from the start.
    if (HistoryNumber(db) == 0) {
        Transaction transaction(db);
        if (HistoryNumber(db) == 0) {
            std::random_device random;
            std::uint32_t number = 0;
            while (number == 0)
                number = random();
            SetHistoryNumber(db, static_cast<std::int32_t>(number));
        }
        transaction.Commit();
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

void StudyHistory::StartWork() {
    deadline = std::chrono::steady_clock::now() + kStatementLimit;
}

void StudyHistory::Close() {
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
}

bool StudyHistory::MoveAside(const std::string& reason, bool foreign) {
    Close();
    const std::string aside = AsideName(path, foreign ? "set-aside" : "damaged");
    std::error_code error;
    std::filesystem::rename(PlatformFiles::Path(path), PlatformFiles::Path(aside), error);
    // The journals go with the file: a new history must not take up the old one's.
    for (const char* journal : {"-wal", "-shm"})
        if (!error && Exists(path + journal))
            std::filesystem::rename(PlatformFiles::Path(path + journal),
                                    PlatformFiles::Path(aside + journal), error);
    const std::string what = foreign ? " is not as Zorvane made it (" : " was damaged (";
    if (error) {
        Tell("The study history " + path + what + reason +
             ") and cannot be moved aside: " + error.message() +
             ". Your answers are not kept during this run; the tests work as before.");
        return false;
    }
    Tell("The study history " + path + what + reason + "). It is kept as " + aside +
         ", and a new history has begun.");
    return true;
}

bool StudyHistory::MoveJournalAside(const std::string& reason) {
    const std::string aside = AsideName(path, "set-aside") + "-wal";
    std::error_code error;
    std::filesystem::rename(PlatformFiles::Path(path + "-wal"), PlatformFiles::Path(aside), error);
    // The index of the journal goes with it; SQLite makes a new one.
    if (!error && Exists(path + "-shm"))
        std::filesystem::rename(PlatformFiles::Path(path + "-shm"),
                                PlatformFiles::Path(aside.substr(0, aside.size() - 4) + "-shm"),
                                error);
    if (error) {
        Tell("The study history " + path + " has beside it a journal (" + path +
             "-wal) that is not its own: " + reason +
             ". It cannot be moved aside: " + error.message() +
             ". Your answers are not kept during this run; the tests work as before.");
        return false;
    }
    Tell("The study history " + path + " had beside it a journal that is not its own (" + reason +
         "). The journal is kept as " + aside +
         " and was not applied; the history goes on as it was.");
    return true;
}

template <typename Work>
bool StudyHistory::Run(const std::string& failed, const std::string& follows, Work work) {
    for (int attempt = 0; attempt < 2 && db; ++attempt) {
        try {
            StartWork();
            work();
            return true;
        } catch (const Failure& failure) {
            if (attempt == 0 && Damaged(failure)) {
                if (MoveAside(failure.reason, failure.foreign))
                    Open();
                continue;
            }
            // One message for each problem, whatever the work was.
            if (told_reasons.insert(failure.reason).second)
                Tell(failed + " the study history " + path + ": " + failure.reason + ". " +
                     follows);
            return false;
        }
    }
    return false;
}

bool StudyHistory::Record(const Pool& pool, const std::string& question, bool correct,
                          std::int64_t time, int day) {
    last_kept =
        Run("An answer could not be kept in",
            "The test goes on; later answers are kept once the history can be written again.", [&] {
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
    return last_kept;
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
        Transaction transaction(db);
        Statement(db, "INSERT OR REPLACE INTO settings (name, value) VALUES (?1, ?2)")
            .Bind(1, std::string("last pool"))
            .Bind(2, pool_file)
            .Step();
        transaction.Commit();
    });
}
