// The study history on real files in a scratch folder: what is recorded
// stays, also when the program is killed or another one writes at the same
// time, and a file that cannot be used is said once and stops nothing.

#include "StudyHistory.h"
#include "PlatformFiles.h"
#include "PoolEdition.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Folds the given answers in order through QuestionRecord::Add to build the record they produce in
// memory. Tests compare the history's stored records with this to show that the history folds
// answers the same way.
QuestionRecord Fold(const std::vector<std::pair<bool, int>>& answers) {
    QuestionRecord record;
    for (const auto& [correct, day] : answers)
        record.Add(correct, day);
    return record;
}

// Fixture for every StudyHistory test. It provides a scratch folder and a way to open histories in
// it. told collects each message a history reports, so a test can check both what was said and how
// many times.
class History : public testing::Test {
protected:
    // Its folder is made by the history itself.
    std::string Path() const { return dir.path() + "/zorvane/history.sqlite"; }

    // Every message passed to the callback is appended to told. The lambda captures this, so a
    // history opened here must not outlive the fixture.
    std::unique_ptr<StudyHistory> Open(const std::string& path) {
        return std::make_unique<StudyHistory>(
            path, [this](const std::string& message) { told.push_back(message); });
    }
    // Opens the default path, whose zorvane folder does not exist until the history makes it.
    std::unique_ptr<StudyHistory> Open() { return Open(Path()); }

    // Answers K1A01 to K1A05 in turn, alternately right and wrong.
    static bool RecordSome(StudyHistory& history, int count) {
        // n % 5 + 1 cycles through the names 1 to 5, and even n are answered right. The time rises
        // one second per answer and the day rises by one every ten answers. For example, n = 23
        // records K1A04 wrong on day 22002. The loop stops at the first refusal, so a test can
        // ASSERT that the whole series was kept.
        for (int n = 0; n < count; ++n)
            if (!history.Record(kPool, "K1A0" + std::to_string(n % 5 + 1), n % 2 == 0,
                                1900000000 + n, 22000 + n / 10))
                return false;
        return true;
    }

    // Sums the answers field over every record of a pool, which is the total number of answers
    // folded into them.
    static int AnswersIn(const QuestionRecords& records) {
        int answers = 0;
        for (const auto& [name, record] : records)
            answers += record.answers;
        return answers;
    }

    // A count read from the file directly, as another program would.
    static long long Count(const std::string& path, const char* sql) {
        // Uses its own read-only connection. It returns -1 when the statement does not prepare or
        // yields no row, so a missing table reads as -1 rather than 0.
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        long long count = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        // sqlite3_finalize and sqlite3_close accept null, so these run whether or not open and
        // prepare succeeded.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    }

    // Runs sql on the file directly, as another program would.
    static void Execute(const std::string& path, const std::string& sql) {
        sqlite3* db = nullptr;
        // An ASSERT in a void helper only returns from the helper; the calling test carries on.
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }

    // Builds the name the history gives a file it sets aside: the kind in why, then today's date
    // from PoolEdition::Today in ISO form, next to the history.
    std::string AsideName(const std::string& why) const {
        return dir.path() + "/zorvane/history." + why + "-" + PoolEdition::Today().Iso() +
               ".sqlite";
    }

    // One pool edition shared by every test. Records are kept per edition, so other editions must
    // not see its answers.
    static const StudyHistory::Pool kPool;
    TempDir dir;
    std::vector<std::string> told;
};

const StudyHistory::Pool History::kPool{"Kestrel", "2030-07-01"};

} // namespace

TEST_F(History, AnswersAndRecordsAreKeptAcrossRuns) {
    // Same name with a later date, making a separate edition whose records must stay apart from
    // kPool's.
    const StudyHistory::Pool next_edition{"Kestrel", "2034-07-01"};
    {
        auto history = Open();
        ASSERT_TRUE(history->Usable());
        EXPECT_TRUE(history->Record(kPool, "K1A01", true, 1900000000, 22000));
        EXPECT_TRUE(history->Record(kPool, "K1A01", false, 1900000060, 22000));
        EXPECT_TRUE(history->Record(kPool, "K1B01", true, 1900086400, 22001));
        EXPECT_TRUE(history->Record(next_edition, "K1A01", true, 1900086500, 22001));
        // A new history has no last pool, so it reads as empty.
        EXPECT_EQ(history->LastPool(), "");
        history->SetLastPool("/data/zorvane/exams/Kestrel 2030-2034.txt");
    }
    // The first history was destroyed at the closing brace, so everything checked from here on was
    // read back from the file.
    auto history = Open();
    const QuestionRecords records = history->Records(kPool);
    // Only two questions belong to kPool; the answer given to next_edition is not among them.
    ASSERT_EQ(records.size(), 2u);
    const QuestionRecord& first = records.at("K1A01");
    EXPECT_EQ(first.answers, 2);
    // Bit 0 holds the latest answer, so right followed by wrong gives 0b10.
    EXPECT_EQ(first.recent, 0b10u); // right, then wrong
    EXPECT_EQ(first.last_day, 22000);
    EXPECT_TRUE(first.first_right);
    // Stability and Known must match folding the same two answers in memory, which shows that the
    // stored record and QuestionRecord::Add agree.
    EXPECT_DOUBLE_EQ(first.stability, Fold({{true, 22000}, {false, 22000}}).stability);
    EXPECT_DOUBLE_EQ(first.Known(0.5), Fold({{true, 22000}, {false, 22000}}).Known(0.5));
    const QuestionRecord& second = records.at("K1B01");
    EXPECT_EQ(second.answers, 1);
    EXPECT_DOUBLE_EQ(second.stability, 3.7145);
    EXPECT_EQ(second.last_day, 22001);
    // Editions never mix.
    EXPECT_EQ(AnswersIn(history->Records(next_edition)), 1);
    // An edition that was never recorded gives an empty map, not an error.
    EXPECT_TRUE(history->Records({"Kestrel", "2038-07-01"}).empty());
    EXPECT_EQ(history->LastPool(), "/data/zorvane/exams/Kestrel 2030-2034.txt");

    // Every answer is a row of its own, with its time and its local day.
    EXPECT_EQ(Count(Path(), "SELECT count(*) FROM answers"), 4);
    EXPECT_EQ(Count(Path(), "SELECT max(time) FROM answers"), 1900086500);
    // Summing the days checks that each row kept the day passed to Record: 22000 + 22000 + 22001 +
    // 22001.
    EXPECT_EQ(Count(Path(), "SELECT sum(day) FROM answers"), 22000 + 22000 + 22001 + 22001);
    // The file's user_version is the schema version the program writes.
    EXPECT_EQ(Count(Path(), "PRAGMA user_version"), StudyHistory::kSchemaVersion);

    // Forget removes one edition's answers and records and leaves the other edition's single
    // answer untouched.
    EXPECT_TRUE(history->Forget(kPool));
    EXPECT_TRUE(history->Records(kPool).empty());
    EXPECT_EQ(AnswersIn(history->Records(next_edition)), 1);
    EXPECT_EQ(Count(Path(), "SELECT count(*) FROM answers"), 1);
    EXPECT_TRUE(told.empty());
}

// A version 1 file written by hand must be brought up to date on open: each answer's day is
// derived from its time, and the records are rebuilt from the answers.
TEST_F(History, FirstVersionIsTakenUpWithEveryAnswer) {
    // A history as the first version of the program kept it: answers without
    // their day, and the questions' records in Leitner boxes.
    std::filesystem::create_directories(dir.path() + "/zorvane");
    // The file is written through sqlite directly, so the history meets it exactly as the first
    // version would have left it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    // Its tables in the very words the first version wrote them: the program
    // knows a file of that version by them.
    const char* const version_1 = R"(
PRAGMA journal_mode = WAL;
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
INSERT INTO pools VALUES (1, 'Kestrel', '2030-07-01');
INSERT INTO answers VALUES (1, 'K1A01', 1900000000, 1), (1, 'K1A02', 1900000100, 0),
                           (1, 'K1A01', 1900864000, 1), (1, 'K1A01', 1900864100, 0);
INSERT INTO questions VALUES (1, 'K1A01', 3, 2, 22000, 0), (1, 'K1A02', 1, 0, 21990, 0);
INSERT INTO settings VALUES ('last pool', '/data/Kestrel.txt');
PRAGMA user_version = 1;
)";
    ASSERT_EQ(sqlite3_exec(db, version_1, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // Opening upgrades the file in place. The version becomes current, all four answers and the
    // setting are kept, and nothing is reported.
    auto history = Open();
    ASSERT_TRUE(history->Usable());
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(Count(Path(), "PRAGMA user_version"), StudyHistory::kSchemaVersion);
    EXPECT_EQ(Count(Path(), "SELECT count(*) FROM answers"), 4);
    EXPECT_EQ(history->LastPool(), "/data/Kestrel.txt");
    // Each answer's day is the local calendar day of its time.
    const auto local_day = [](std::time_t time) {
        const std::tm local = PlatformFiles::LocalTime(time);
        return PoolEdition::Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}.DayNumber();
    };
    // tenth_day is the day of the second K1A01 answer, 864000 seconds (ten days) after the first.
    const int first_day = local_day(1900000000);
    const int tenth_day = local_day(1900864000);
    EXPECT_EQ(Count(Path(), "SELECT day FROM answers WHERE time = 1900000000"), first_day);
    EXPECT_EQ(Count(Path(), "SELECT day FROM answers WHERE time = 1900864100"),
              local_day(1900864100));
    // The records are made again from the answers, in their order.
    QuestionRecords records = history->Records(kPool);
    ASSERT_EQ(records.size(), 2u);
    const QuestionRecord expected =
        Fold({{true, first_day}, {true, tenth_day}, {false, local_day(1900864100)}});
    // The stored version 1 record said recent 2. Rebuilt from right, right, wrong with the latest
    // answer in bit 0, it gives 0b110.
    EXPECT_EQ(records["K1A01"].answers, 3);
    EXPECT_EQ(records["K1A01"].recent, 0b110u);
    EXPECT_EQ(records["K1A01"].last_day, expected.last_day);
    EXPECT_DOUBLE_EQ(records["K1A01"].stability, expected.stability);
    EXPECT_DOUBLE_EQ(records["K1A01"].Known(0.3), expected.Known(0.3));
    // K1A02's only answer was wrong, so first_right is false.
    EXPECT_FALSE(records["K1A02"].first_right);
    // And new answers go on from there.
    EXPECT_TRUE(history->Record(kPool, "K1A02", true, 1900864200, tenth_day));
    EXPECT_EQ(history->Records(kPool)["K1A02"].answers, 2);
    // The file brought up to date is the program's own when opened again.
    history.reset();
    // A second open must accept the upgraded file without setting it aside or saying anything.
    history = Open();
    EXPECT_TRUE(history->Usable());
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(history->Records(kPool)["K1A02"].answers, 2);
}

// A version 2 record holds a fixed set of pace columns. On open it must be rebuilt so that every
// figure, for any pace, agrees with the in-memory fold.
TEST_F(History, SecondVersionIsTakenUpWithEveryPace) {
    // A history as the second version kept it: the records without the
    // folds of the student's pace.
    std::filesystem::create_directories(dir.path() + "/zorvane");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    // Its tables in the very words the second version wrote them.
    const char* const version_2 = R"(
PRAGMA journal_mode = WAL;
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
INSERT INTO pools VALUES (1, 'Kestrel', '2030-07-01');
INSERT INTO answers VALUES (1, 'K1A01', 1900000000, 1, 22000), (1, 'K1A01', 1900864000, 0, 22010),
                           (1, 'K1A01', 1900864100, 1, 22010);
INSERT INTO questions VALUES (1, 'K1A01', 3, 5, 22010, 1, 2, 5, 1, 0, 0, 1);
PRAGMA user_version = 2;
)";
    ASSERT_EQ(sqlite3_exec(db, version_2, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    auto history = Open();
    ASSERT_TRUE(history->Usable());
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(Count(Path(), "PRAGMA user_version"), StudyHistory::kSchemaVersion);
    EXPECT_EQ(Count(Path(), "SELECT count(*) FROM answers"), 3);
    // The record is made again from the answers, with every pace.
    const QuestionRecord expected = Fold({{true, 22000}, {false, 22010}, {true, 22010}});
    const QuestionRecord record = history->Records(kPool)["K1A01"];
    EXPECT_DOUBLE_EQ(record.stability, expected.stability);
    // A default pace and two others. Each must give the same figures from the stored record as
    // from the fold, so the stored record has to carry what every pace needs.
    for (const QuestionRecord::Pace pace :
         {QuestionRecord::Pace(), QuestionRecord::Pace{0, 6, 0}, QuestionRecord::Pace{4, 0, 1}}) {
        EXPECT_DOUBLE_EQ(record.Known(0.3, pace), expected.Known(0.3, pace));
        EXPECT_DOUBLE_EQ(record.LogLikelihood(0.3, pace), expected.LogLikelihood(0.3, pace));
        EXPECT_DOUBLE_EQ(record.Retrievability(22040, pace), expected.Retrievability(22040, pace));
    }
}

TEST_F(History, AnswersAreFoldedAsTheClockSaid) {
    // A clock set back and forth between two days, and an answer dated
    // before the one before it: the records fold what each answer says.
    auto history = Open();
    // The days go forward, back and forward again, and finally land before all of them, while the
    // times still rise one second per answer.
    const std::vector<std::pair<bool, int>> answers = {
        {true, 22000}, {true, 22100}, {true, 22000}, {true, 22100}, {false, 21900}};
    for (std::size_t n = 0; n < answers.size(); ++n)
        ASSERT_TRUE(history->Record(kPool, "K1A01", answers[n].first,
                                    1900000000 + static_cast<std::int64_t>(n), answers[n].second));
    const QuestionRecord record = history->Records(kPool).at("K1A01");
    const QuestionRecord expected = Fold(answers);
    // last_day is the latest day seen, 22100, not the day of the last answer, 21900.
    EXPECT_EQ(record.last_day, 22100);
    EXPECT_DOUBLE_EQ(record.stability, expected.stability);
    // The stability must also equal that of this shorter series, in which the repeated days are
    // dropped and the wrong answer falls on 22100.
    EXPECT_DOUBLE_EQ(record.stability,
                     Fold({{true, 22000}, {true, 22100}, {false, 22100}}).stability);
    EXPECT_TRUE(record.IsDue(22000)); // the missed question is due whatever the date
}

TEST_F(History, RecordsChangedByHandGiveFiguresInRange) {
    {
        auto history = Open();
        ASSERT_TRUE(RecordSome(*history, 5));
    }
    // Writes values the program itself never writes. They include negative, zero and overflowing
    // figures, a two-byte paces blob and a null paces value. The history must still yield chances
    // in [0, 1], a finite log-likelihood and a due day no earlier than the last day.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE questions SET stability = -1, difficulty = 9e999, k_k = 9e999, "
                           "n_n = -3 WHERE question = 'K1A01';"
                           "UPDATE questions SET stability = 0, k_k = 0, k_n = 0, n_k = 0, "
                           "n_n = 0 WHERE question = 'K1A02';"
                           "UPDATE questions SET paces = x'0102' WHERE question = 'K1A03';"
                           "UPDATE questions SET paces = NULL WHERE question = 'K1A04';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto history = Open();
    // Each of the five questions is checked with two paces, on days ranging from 0 to far beyond
    // the answers.
    for (const auto& [name, record] : history->Records(kPool))
        for (const QuestionRecord::Pace pace :
             {QuestionRecord::Pace(), QuestionRecord::Pace{4, 6, 0}}) {
            for (int day : {0, 22000, 22100, 40000}) {
                const double right = record.RightChance(0.5, day, pace);
                EXPECT_TRUE(right >= 0 && right <= 1) << name << " " << day;
                EXPECT_TRUE(record.Recall(0.5, day, pace) >= 0 &&
                            record.Recall(0.5, day, pace) <= 1)
                    << name;
            }
            EXPECT_TRUE(std::isfinite(record.LogLikelihood(0.5, pace))) << name;
            EXPECT_GE(record.DueDay(pace), record.last_day) << name;
        }
}

TEST_F(History, JournalIsWrittenBackAsAnswersComeIn) {
    // A long session in one program: the journal must not grow without end.
    auto history = Open();
    ASSERT_TRUE(RecordSome(*history, 3000));
    // Less than 5 MiB of journal and more than 64 KiB in the main file shows that the journal is
    // written back into the database while answers are recorded, not only when the history closes.
    EXPECT_LT(std::filesystem::file_size(Path() + "-wal"), 5u << 20);
    EXPECT_GT(std::filesystem::file_size(Path()), 64u << 10);
    EXPECT_EQ(AnswersIn(history->Records(kPool)), 3000);
}

TEST_F(History, DamagedFileIsMovedAsideAndANewHistoryBegun) {
    // A file that is no database at all, and a history with the page of the
    // questions' records overwritten.
    const std::string whole = dir.path() + "/whole/history.sqlite";
    {
        auto history = Open(whole);
        ASSERT_TRUE(RecordSome(*history, 3000));
    }
    // rootpage numbers pages from 1. With 4096-byte pages, as the test takes them to be, page n
    // starts at (n - 1) * 4096. The questions table's whole root page is overwritten with 0x55.
    const long long page = Count(whole, "SELECT rootpage FROM sqlite_schema WHERE name = "
                                        "'questions'");
    std::string damaged_page = ReadWholeFile(whole);
    ASSERT_GT(page, 1);
    ASSERT_GE(damaged_page.size(), static_cast<std::size_t>(page) * 4096);
    std::memset(&damaged_page[static_cast<std::size_t>(page - 1) * 4096], 0x55, 4096);
    // 4 KB of random bytes where the answers are, read by nothing at start.
    const long long answers_page = Count(whole, "SELECT rootpage FROM sqlite_schema WHERE name = "
                                                "'answers'");
    // A second copy in which only the answers' root page is replaced by a fixed byte pattern.
    // Nothing reads that page on open, yet the damage must still be found and reported.
    std::string damaged_answers = ReadWholeFile(whole);
    ASSERT_GT(answers_page, 1);
    for (std::size_t n = 0; n < 4096; ++n)
        damaged_answers[static_cast<std::size_t>(answers_page - 1) * 4096 + n] =
            static_cast<char>((n * 7919 + 13) % 251);
    // Three contents: 5000 bytes of 'x', which is no database at all, and the two damaged copies.
    const std::string cases[] = {std::string(5000, 'x'), damaged_page, damaged_answers};
    for (const std::string& content : cases) {
        // A fresh folder for each case, so no set-aside file or journal from the previous case is
        // left over.
        std::filesystem::remove_all(dir.path() + "/zorvane");
        std::filesystem::create_directories(dir.path() + "/zorvane");
        dir.Write("zorvane/history.sqlite", content);
        told.clear();
        auto history = Open();
        // The history stays usable: the damaged file is moved aside and a new one is made at the
        // same path.
        ASSERT_TRUE(history->Usable());
        const std::string aside =
            dir.path() + "/zorvane/history.damaged-" + PoolEdition::Today().Iso() + ".sqlite";
        ASSERT_EQ(told.size(), 1u);
        // The message must begin with this text; the reason inside the parentheses varies with the
        // damage and is not checked.
        EXPECT_EQ(told[0].find("The study history " + Path() + " was damaged ("), 0u) << told[0];
        EXPECT_NE(told[0].find("It is kept as " + aside + ", and a new history has begun."),
                  std::string::npos)
            << told[0];
        EXPECT_EQ(ReadWholeFile(aside), content); // kept, never deleted
        // The new history holds only the one answer given after the move.
        EXPECT_TRUE(history->Record(kPool, "K1A01", true, 1900000000, 22000));
        EXPECT_EQ(AnswersIn(history->Records(kPool)), 1);
    }
}

TEST_F(History, FileNotAsTheProgramMadeItIsSetAside) {
    // Each made in the test from a history of a few answers, or from nothing.
    struct Case {
        // what labels the case for SCOPED_TRACE. from_history chooses whether sql runs on a
        // history of five answers or on an empty folder. reason is the text the message must give
        // in parentheses.
        const char* what;
        bool from_history;
        std::string sql;
        std::string reason;
    };
    // Each case makes a change the program itself never makes: an extra object, a changed or
    // missing table, a version number it never writes, or another program's tables. The last case
    // has version 1 but a foreign table, so it is recognised by its table rather than its version.
    const Case cases[] = {
        {"a trigger that never ends", true,
         "CREATE TRIGGER spin AFTER INSERT ON answers BEGIN SELECT count(*) FROM (WITH RECURSIVE "
         "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n); END;",
         "it holds the trigger \"spin\", which Zorvane did not make"},
        {"a trigger that floods the file", true,
         "CREATE TABLE junk (b); CREATE TRIGGER flood AFTER INSERT ON answers BEGIN INSERT INTO "
         "junk VALUES (zeroblob(100000000)); END;",
         "it holds the table \"junk\", which Zorvane did not make"},
        {"a view", true, "CREATE VIEW everything AS SELECT * FROM answers;",
         "it holds the view \"everything\", which Zorvane did not make"},
        {"an index", true, "CREATE INDEX slow ON answers (question);",
         "it holds the index \"slow\", which Zorvane did not make"},
        {"a table changed", true, "ALTER TABLE answers ADD COLUMN extra TEXT;",
         "its table \"answers\" is not as Zorvane makes it"},
        {"a table missing", true, "DROP TABLE settings;",
         "it lacks the table \"settings\" that Zorvane makes"},
        {"a version below 0", true, "PRAGMA user_version = -1;",
         "its version number -1 is none that Zorvane writes"},
        {"random bytes as the version", true, "PRAGMA user_version = 1517198911;",
         "its version number 1517198911 is none that Zorvane writes"},
        {"another program's database", false,
         "CREATE TABLE contacts (call TEXT, name TEXT); INSERT INTO contacts VALUES ('W1AW', "
         "'x');",
         "it is another program's database"},
        {"another program's database of version 1", false,
         "CREATE TABLE contacts (call TEXT); PRAGMA user_version = 1;",
         "it holds the table \"contacts\", which Zorvane did not make"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the folder so each case starts without the previous case's file or set-aside
        // copy.
        std::filesystem::remove_all(dir.path() + "/zorvane");
        if (c.from_history) {
            auto history = Open();
            ASSERT_TRUE(RecordSome(*history, 5));
        } else {
            std::filesystem::create_directories(dir.path() + "/zorvane");
        }
        // sql runs through an ordinary connection, outside the history.
        Execute(Path(), c.sql);
        // The file's bytes before opening, compared afterwards with the set-aside copy.
        const std::string before = ReadWholeFile(Path());
        told.clear();
        auto history = Open();
        ASSERT_TRUE(history->Usable());
        const std::string aside = AsideName("set-aside");
        // Exactly one message, carrying this case's reason.
        EXPECT_EQ(told, std::vector<std::string>{"The study history " + Path() +
                                                 " is not as Zorvane made it (" + c.reason +
                                                 "). It is kept as " + aside +
                                                 ", and a new history has begun."});
        EXPECT_TRUE(ReadWholeFile(aside) == before); // kept, never deleted
        // The new history records at once, and only what it is given.
        EXPECT_TRUE(history->Record(kPool, "K1A01", true, 1900000000, 22000));
        EXPECT_TRUE(history->Keeping());
        EXPECT_EQ(AnswersIn(history->Records(kPool)), 1);
        // Recording adds no further message.
        EXPECT_EQ(told.size(), 1u);
    }
}

TEST_F(History, JournalOfAnotherDatabaseIsSetAsideNotApplied) {
    {
        auto history = Open();
        ASSERT_TRUE(RecordSome(*history, 200));
    }
    ASSERT_FALSE(FileExists(Path() + "-wal")); // written back on closing
    // The journals of another history while it is open (its answers are all
    // in its journal still), of another program's database, and bytes that
    // are no journal at all.
    const std::string other = dir.path() + "/other/history.sqlite";
    std::string other_history_journal;
    {
        auto history = Open(other);
        ASSERT_TRUE(RecordSome(*history, 11));
        // Copied inside the block, before the other history closes and writes its journal back.
        other_history_journal = ReadWholeFile(other + "-wal");
    }
    const std::string foreign = dir.path() + "/foreign.sqlite";
    std::string foreign_journal;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t "
                               "VALUES (1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Copied before sqlite3_close, while the journal still holds the inserted row.
        foreign_journal = ReadWholeFile(foreign + "-wal");
        sqlite3_close(db);
    }
    // A journal header is 32 bytes long, so each copy holds more than a header.
    ASSERT_GT(other_history_journal.size(), 32u);
    ASSERT_GT(foreign_journal.size(), 32u);
    struct Case {
        const char* what;
        std::string journal;
        std::string reason;
    };
    const Case cases[] = {
        {"another history's", other_history_journal, "its transactions are another database's"},
        {"another database's", foreign_journal, "its transactions are another database's"},
        {"random bytes", std::string(40000, 'j'), "its header is not a valid journal's"},
    };
    // The main file's bytes after the 200 answers; every case must leave them unchanged.
    const std::string answers_file = ReadWholeFile(Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's set-aside journal, so the copy compared below is this case's
        // own.
        std::filesystem::remove(AsideName("set-aside") + "-wal");
        // The journal is placed beside a history that was closed cleanly and has no journal of its
        // own.
        dir.Write("zorvane/history.sqlite-wal", c.journal);
        told.clear();
        {
            auto history = Open();
            ASSERT_TRUE(history->Usable());
            EXPECT_EQ(told, std::vector<std::string>{
                                "The study history " + Path() +
                                " had beside it a journal that is not its own (" + c.reason +
                                "). The journal is kept as " + AsideName("set-aside") +
                                "-wal and was not applied; the history goes on as it was."});
            EXPECT_TRUE(ReadWholeFile(AsideName("set-aside") + "-wal") == c.journal);
            EXPECT_EQ(AnswersIn(history->Records(kPool)), 200); // nothing lost
        }
        // The main file is byte for byte as before, so the foreign journal was never applied to
        // it.
        EXPECT_TRUE(ReadWholeFile(Path()) == answers_file);
        EXPECT_EQ(Count(Path(), "SELECT count(*) FROM answers"), 200);
    }
}

TEST_F(History, NewerVersionIsLeftAsItIs) {
    std::filesystem::create_directories(dir.path() + "/zorvane");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    // A version above the one the program writes: the message names 4 against the program's 3.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE later (x); PRAGMA user_version = 4;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string before = ReadWholeFile(Path());

    auto history = Open();
    // The file is not opened for writing, moved or changed.
    EXPECT_FALSE(history->Usable());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "The study history " + Path() +
                           " was written by a newer version of Zorvane (its version 4, this "
                           "program's 3). It is left as it is, and your answers are not kept "
                           "during this run; a newer Zorvane keeps using it.");
    // While the history is not usable, Record refuses and Records returns nothing.
    EXPECT_FALSE(history->Record(kPool, "K1A01", true, 1900000000, 22000));
    EXPECT_TRUE(history->Records(kPool).empty());
    history.reset();
    // The file's bytes are still unchanged even after the history is destroyed.
    EXPECT_EQ(ReadWholeFile(Path()), before);
    // Refused recording adds no message.
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(History, NoFolderToKeepItIn) {
    // With an empty path, the history reports that no home folder is known and refuses all
    // recording.
    auto history = Open("");
    EXPECT_FALSE(history->Usable());
    EXPECT_EQ(told,
              std::vector<std::string>{
                  "The study history cannot be kept: no home folder is known to keep it "
                  "in. Your answers are not kept during this run; the tests work as before."});
    EXPECT_FALSE(history->Record(kPool, "K1A01", true, 1900000000, 22000));
    EXPECT_EQ(history->LastPool(), "");
}

#ifndef _WIN32

TEST_F(History, KilledRightAfterAnAnswerKeepsIt) {
    // The child records three answers and then kills itself with SIGKILL, so nothing is flushed or
    // closed; the parent then reads whatever reached the file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StudyHistory history(Path());
        const bool recorded = RecordSome(history, 3);
        // Killed at once: no destructor, no closing of the file.
        raise(recorded ? SIGKILL : SIGTERM);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // SIGTERM here would mean the child's recording failed, which makes this assert fail.
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    // Opening after the kill must find all three answers and report no damage.
    auto history = Open();
    EXPECT_EQ(AnswersIn(history->Records(kPool)), 3);
    EXPECT_EQ(Count(Path(), "SELECT count(*) FROM answers"), 3);
    EXPECT_TRUE(told.empty());
}

TEST_F(History, TwoProgramsAtOnceRecordEverything) {
    // Both start on a history that does not exist yet, and answer the same
    // questions as fast as they can.
    pid_t children[2];
    for (pid_t& child : children) {
        // Each child opens the missing history and records 300 answers, so both may try to create
        // the file at the same moment.
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StudyHistory history(Path());
            // _exit ends the child without running exit handlers or static destructors inherited
            // from the parent. Status 0 means the history was usable and every answer was
            // recorded.
            _exit(history.Usable() && RecordSome(history, 300) ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto history = Open();
    // 300 answers from each child, none lost to the other's writes.
    EXPECT_EQ(Count(Path(), "SELECT count(*) FROM answers"), 600);
    EXPECT_EQ(AnswersIn(history->Records(kPool)), 600); // every record kept up with its answers
}

TEST_F(History, LockedForLongIsSaidAndRecordingGoesOnAfterwards) {
    auto history = Open();
    ASSERT_TRUE(history->Usable());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock on the second connection and holds it until COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Record waits, then gives up and reports once; the message names 2 seconds.
    EXPECT_FALSE(history->Record(kPool, "K1A01", true, 1900000000, 22000));
    EXPECT_EQ(told, std::vector<std::string>{
                        "An answer could not be kept in the study history " + Path() +
                        ": another program kept it locked for more than 2 seconds. The test goes "
                        "on; later answers are kept once the history can be written again."});
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Once the lock is released, the next answer records normally.
    EXPECT_TRUE(history->Record(kPool, "K1A02", true, 1900000001, 22000));
    EXPECT_EQ(history->Records(kPool).count("K1A02"), 1u);
}

TEST_F(History, FilesThatCannotBeUsedAreSaidOnce) {
    // Made as root where the tests run as root, then used as a user.
    const std::string locked = dir.path() + "/locked";
    std::filesystem::create_directories(locked + "/zorvane");
    {
        // Both histories are first made with two answers each, while they can still be written.
        auto history = Open(locked + "/zorvane/history.sqlite");
        ASSERT_TRUE(RecordSome(*history, 2));
    }
    const std::string read_only_file = dir.path() + "/file/history.sqlite";
    {
        auto history = Open(read_only_file);
        ASSERT_TRUE(RecordSome(*history, 2));
    }
    // The file is made read-only. For locked, the file is read-only and its folder only readable
    // and enterable, so nothing can be created beside it.
    chmod(read_only_file.c_str(), 0444);
    chmod((locked + "/zorvane/history.sqlite").c_str(), 0444);
    chmod((locked + "/zorvane").c_str(), 0555);
    const std::string no_folder = dir.path() + "/closed/zorvane/history.sqlite";
    std::filesystem::create_directories(dir.path() + "/closed");
    // closed cannot be written, so the history's zorvane folder cannot be made in it.
    chmod((dir.path() + "/closed").c_str(), 0555);
    const std::string fifo = dir.path() + "/fifo/history.sqlite";
    std::filesystem::create_directories(dir.path() + "/fifo");
    // A named pipe where the history file should be.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    const std::string folder = dir.path() + "/folder/history.sqlite";
    // A folder where the history file should be.
    std::filesystem::create_directories(folder);
    // The scratch folder is made readable and enterable by others, so the unprivileged user can
    // reach the paths below.
    chmod(dir.path().c_str(), 0755);

    struct Case {
        std::string path;
        std::string said;
    };
    const std::string not_kept =
        ". Your answers are not kept during this run; the tests work as before.";
    const Case cases[] = {
        {no_folder,
         "The study history " + no_folder + " cannot be made: " + std::strerror(EACCES) + not_kept},
        {fifo,
         "The study history " + fifo + " cannot be used: it is not a regular file" + not_kept},
        {folder,
         "The study history " + folder + " cannot be used: it is not a regular file" + not_kept},
        {read_only_file, "The study history " + read_only_file +
                             " cannot be used: it may be read but not written (the file or its "
                             "folder)" +
                             not_kept},
        {locked + "/zorvane/history.sqlite",
         "The study history " + locked +
             "/zorvane/history.sqlite cannot be used: it may be read but not written (the file "
             "or its folder)" +
             not_kept},
    };
    // The cases run as an unprivileged user, because a privileged one could write in spite of the
    // permission bits.
    AsUnprivilegedUser user;
    ASSERT_TRUE(user.Active());
    // For each case: three refused answers, then a read of the records and of LastPool, and still
    // exactly one message, starting with the expected text.
    for (const Case& c : cases) {
        told.clear();
        auto history = Open(c.path);
        // Each answer of a test tries again; what fails is said once.
        for (int n = 0; n < 3; ++n)
            EXPECT_FALSE(history->Record(kPool, "K1A01", true, 1900000000 + n, 22000));
        history->Records(kPool);
        history->LastPool();
        EXPECT_FALSE(history->Keeping()) << c.path;
        ASSERT_EQ(told.size(), 1u) << c.path;
        EXPECT_EQ(told[0].substr(0, c.said.size()), c.said);
        // Problems returns the messages that were said, the same list as told.
        EXPECT_EQ(history->Problems(), told);
    }
}

#endif
