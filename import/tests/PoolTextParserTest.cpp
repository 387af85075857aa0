/*
 * Tests for PoolTextParser::ParsePool, which takes a publication's text as lines and builds a
 * PublishedPool. The helpers split a string into lines and parse it with a fresh parser each time,
 * so no state carries between cases. The tests cover the full publication layout, where errata
 * sheets and a syllabus come before the pool, and the rewriting of figure references. They also
 * cover how question blocks end and which questions are set aside, the title page lines that give
 * class, period and effective date, and the inputs that must be rejected with std::runtime_error.
 */
#include "PoolTextParser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Splits on '\n' only, so a '\r' stays at the end of a line, and a final newline adds no empty
// last line; empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

PublishedPool Parse(const std::string& text) {
    return PoolTextParser().ParsePool(Lines(text));
}

// A pool of one subelement with the given body.
PublishedPool ParseBody(const std::string& body) {
    // The heading states its counts, so a body only has to hold questions with K1 ids.
    return Parse("SUBELEMENT K1 - LORE - [1 Exam Question - 1 Group]\n" + body);
}

// EXPECT_EQ does not stop the test; when there is no question, .at() throws std::out_of_range, so
// the test fails instead of reading past the end.
const PublishedPool::Question& OnlyQuestion(const PublishedPool& pool) {
    EXPECT_EQ(pool.QuestionCount(), 1);
    return pool.subelement.at(0).group.at(0).question.at(0);
}

// The layout of a publication: errata sheets and a syllabus that hold
// heading-, question- and choice-like lines, then the pool with its oddities.
const char* const kPublished = R"(2030-2034 Kestrel Class Question Pool Errata
Issued February 4, 2031

K1A04 – question deleted
Change SUBELEMENT K1 question count from 5 to 4:
SUBELEMENT K1 – STATION LORE [5 Exam Questions – 5 Groups] 57 Questions
K1A01 (C) [97.1]
D. All these choices are correct

2030-2034 Kestrel Class
FCC Element 9 Question Pool Syllabus
Effective 7/01/2030 – 6/30/2034

SUBELEMENT K1 – STATION LORE [2 Exam Questions – 2 Groups]  4 Questions
K1A Sample group
SUBELEMENT K2 - X-RAY SAFETY - [1 Exam Question - 1 Group]  2 Questions

2030-2034 Kestrel Class
Effective July 1, 2030

SUBELEMENT K1 – STATION LORE – [2 Exam Questions – 2 Groups] 

K1A – Station habits

K1A01 (C) [97.1]
Which line is first? 
A. One
B. Two
C. Three
D. All these choices are correct
~~

K1A02  Question Deleted (section not renumbered)
~~

K1A03 Question Removed (section not renumbered) 

K1B Group without a dash
K1B01(B)
What does figure K-1 show?
A.One
B.)"
                               "\xC2\xA0"
                               R"(Two
C. Three
D.  Four
~~

SUBELEMENT K2 - X-RAY SAFETY - [1 Exam Question - 1 Group]

K2A01 (D)[97.119(a)]
Which part of figure K2-1?
A. a
B. b
C. c
D.A last
~~


~~~~End of question pool text~~~~

NOTE: The graphics required for certain questions are included on the following pages.
)";

} // namespace

// The errata and syllabus lines look like headings, questions and choices, yet none of them may
// start a subelement or end up in ignored. The effective date comes from "July 1, 2030" as
// 2030-07-01, and the period is the first year of "2030-2034". En dashes in the counts become '-',
// and the title loses its trailing dash.
TEST(PoolTextParser, ReadsThePublishedLayout) {
    const PublishedPool pool = Parse(kPublished);
    EXPECT_EQ(pool.letter, 'K');
    EXPECT_EQ(pool.class_name, "Kestrel");
    EXPECT_EQ(pool.period, "2030");
    EXPECT_EQ(pool.effective, "2030-07-01");
    // The streamed front() is evaluated only when the check fails, which is when the list has an
    // entry.
    EXPECT_TRUE(pool.ignored.empty()) << pool.ignored.front();
    // ASSERT rather than EXPECT, because the lines below index both subelements.
    ASSERT_EQ(pool.subelement.size(), 2u);

    const PublishedPool::Subelement& k1 = pool.subelement[0];
    EXPECT_EQ(k1.id, "K1");
    EXPECT_EQ(k1.title, "STATION LORE");
    EXPECT_EQ(k1.counts, "[2 Exam Questions - 2 Groups]");
    EXPECT_EQ(k1.stated_groups, 2);
    EXPECT_EQ(k1.stated_questions, 4); // the syllabus, not the errata
    EXPECT_EQ(k1.withdrawn, (std::vector<std::string>{"K1A02", "K1A03"}));
    ASSERT_EQ(k1.group.size(), 2u);
    EXPECT_EQ(k1.group[0].letter, 'A');
    EXPECT_EQ(k1.group[0].title, "Station habits");
    EXPECT_EQ(k1.group[1].title, "Group without a dash");

    const PublishedPool::Question& first = k1.group[0].question.at(0);
    EXPECT_EQ(first.id, "K1A01");
    EXPECT_EQ(first.correct, 'C');
    EXPECT_EQ(first.reference, "[97.1]");
    EXPECT_EQ(first.text, "Which line is first?");
    EXPECT_EQ(first.choice[3], "All these choices are correct");

    // "K1B01(B)" has no space before the answer, "A.One" none after the letter, and "B." is
    // followed by a no-break space; all three still parse. "figure K-1" is rewritten to "Figure
    // K1".
    const PublishedPool::Question& glued = k1.group[1].question.at(0);
    EXPECT_EQ(glued.id, "K1B01");
    EXPECT_EQ(glued.correct, 'B');
    EXPECT_EQ(glued.text, "What does Figure K1 show?");
    EXPECT_EQ(glued.figure, "K1");
    EXPECT_EQ(glued.choice, (std::array<std::string, 4>{"One", "Two", "Three", "Four"}));

    const PublishedPool::Subelement& k2 = pool.subelement[1];
    EXPECT_EQ(k2.title, "X-RAY SAFETY");
    EXPECT_EQ(k2.stated_questions, 2);
    const PublishedPool::Question& last = k2.group.at(0).question.at(0);
    EXPECT_EQ(last.correct, 'D');
    EXPECT_EQ(last.reference, "[97.119(a)]");
    EXPECT_EQ(last.figure, "K2-1");
    EXPECT_EQ(last.choice[3], "A last");
    EXPECT_EQ(pool.QuestionCount(), 3);
    // Figures() lists each figure the questions name, in pool order.
    EXPECT_EQ(pool.Figures(), (std::vector<std::string>{"K1", "K2-1"}));
}

// Figure references are written the one way the program recognises.
TEST(PoolTextParser, FigureReferences) {
    // Each case gives the question text, the text after repair and the figure id, which is empty
    // when no figure is recognised. An en dash becomes '-' and "K-1" becomes "K1"; any case of
    // "figure" becomes "Figure", and doubled spaces shrink to one. "figure-eight", a "figure" not
    // directly followed by an id, another pool's letter and "Configure" are left as they stand.
    const struct {
        const char* text;
        const char* repaired;
        const char* figure;
    } cases[] = {
        {"See figure K-1.", "See Figure K1.", "K1"},
        {"In figure K3-2, what is R1?", "In Figure K3-2, what is R1?", "K3-2"},
        {"In Figure K3\xE2\x80\x93"
         "2?",
         "In Figure K3-2?", "K3-2"},
        {"In FIGURE  K-2", "In Figure K2", "K2"},
        {"What is a figure-eight pattern?", "What is a figure-eight pattern?", ""},
        {"What noise figure does K1 give?", "What noise figure does K1 give?", ""},
        {"Figure Q1 belongs to another pool", "Figure Q1 belongs to another pool", ""},
        {"Configure K1", "Configure K1", ""},
    };
    // Each text is wrapped as the only question of a full block, so OnlyQuestion can reach it.
    for (const auto& c : cases) {
        const PublishedPool pool =
            ParseBody(std::string("K1A01 (A)\n") + c.text + "\nA. a\nB. b\nC. c\nD. d\n~~\n");
        const PublishedPool::Question& question = OnlyQuestion(pool);
        EXPECT_EQ(question.text, c.repaired) << c.text;
        EXPECT_EQ(question.figure, c.figure) << c.text;
    }
}

// How question blocks end, and which are left out.
TEST(PoolTextParser, QuestionBlocks) {
    // Without "~~" the next question still starts; text and choices may run
    // over several lines.
    PublishedPool pool = ParseBody("K1A01 (B)\nFirst line\n  second line\nA. a\nB. b\n   b2\n"
                                   "C. c\nD. d\nK1A02 (A)\nNext?\nA. a\nB. b\nC. c\nD. d\n~~~~\n");
    // The second question starts at its id line without a "~~" before it, and "~~~~" also ends a
    // block.
    ASSERT_EQ(pool.QuestionCount(), 2);
    const PublishedPool::Question& first = pool.subelement[0].group[0].question[0];
    // Continuation lines lose their leading spaces and are joined to the line before with '\n'.
    EXPECT_EQ(first.text, "First line\nsecond line");
    EXPECT_EQ(first.choice[1], "b\nb2");
    EXPECT_EQ(first.choice[3], "d");

    // No correct letter: a letter outside A to D, or only the rule's own parentheses.
    pool = ParseBody("K1A01 (E)\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n"
                     "K1A02 [97.119(a)]\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n"
                     "K1A03 (A)\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n");
    // "(E)" is outside A to D, and the parentheses of "[97.119(a)]" belong to the rule, so neither
    // gives an answer. Both ids go to no_answer and only K1A03 is counted.
    EXPECT_EQ(pool.subelement[0].no_answer, (std::vector<std::string>{"K1A01", "K1A02"}));
    EXPECT_EQ(pool.QuestionCount(), 1);

    // Without text, or a choice, a question cannot be asked.
    pool = ParseBody("K1A01 (A)\nA. a\nB. b\nC. c\nD. d\n~~\n"
                     "K1A02 (A)\nQ?\nA. a\nB. b\nC. c\n~~\n"
                     "K1A03 (A)\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n");
    // K1A01 has no question text and K1A02 has no D choice.
    EXPECT_EQ(pool.subelement[0].incomplete, (std::vector<std::string>{"K1A01", "K1A02"}));
    EXPECT_EQ(pool.QuestionCount(), 1);

    // Groups follow the question ids, even without group lines.
    pool = ParseBody("K1A01 (A)\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n"
                     "K1B01 (A)\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n"
                     "Some stray note\n");
    // K1B01 opens group B without a "K1B" line. The line after the last "~~" belongs to no block
    // and lands in ignored.
    EXPECT_EQ(pool.GroupCount(), 2);
    EXPECT_EQ(pool.ignored, (std::vector<std::string>{"Some stray note"}));
}

// The cases check the en dash between years and that "Amateur Extra Class" gives "Extra". A title
// with no year gives empty fields, and a day padded with a space still reads as a date. Digits
// without a date leave only the date empty, and a date on the line after a very long "Effective"
// line is still found.
TEST(PoolTextParser, TitlePage) {
    // A title line of megabytes is scanned in linear time.
    const std::string long_line = "Effective " + std::string(100000, '1') + " ";
    std::string ones;
    // 1,600,000 repetitions of "1 " make a line of 3,200,000 characters.
    for (int i = 0; i < 1600000; ++i)
        ones += "1 ";
    const struct {
        std::string title;
        const char* class_name;
        const char* period;
        const char* effective;
    } cases[] = {
        {"2022-2026 Technician Class\nEffective 7/01/2022 \xE2\x80\x93 6/30/2026\n", "Technician",
         "2022", "2022-07-01"},
        {"2024\xE2\x80\x93"
         "2028 Amateur Extra Class\nEffective July 1, 2024\n",
         "Extra", "2024", "2024-07-01"},
        {"Question pool\nEffective soon\n", "", "", ""},
        {"2030-2034 Kestrel Class\nEffective 7/ 1/2030\n", "Kestrel", "2030", "2030-07-01"},
        {"2030-2034 Kestrel Class\nEffective " + ones + "\n", "Kestrel", "2030", ""},
        {"2030-2034 Kestrel Class\n" + long_line + "July 1, 2030\n", "Kestrel", "2030",
         "2030-07-01"},
    };
    for (const auto& c : cases) {
        // A counts bracket with only "[1 Group]" is enough for the heading.
        const PublishedPool pool = Parse(c.title + "SUBELEMENT T1 - R [1 Group]\n"
                                                   "T1A01 (A)\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n");
        // Failure messages show at most 80 characters of titles that can run to megabytes.
        const std::string title = c.title.substr(0, 80);
        EXPECT_EQ(pool.class_name, c.class_name) << title;
        EXPECT_EQ(pool.period, c.period) << title;
        EXPECT_EQ(pool.effective, c.effective) << title;
    }
}

// Each text must throw: empty text, a question id with no SUBELEMENT heading, a pool whose only
// subelement is K2, a group with no questions, and a block that only marks a question deleted.
TEST(PoolTextParser, NotAPool) {
    const char* const cases[] = {
        "",
        "Minutes of the committee meeting\nK1A01 (A)\n",
        "SUBELEMENT K2 - LORE [1 Group]\nK2A01 (A)\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n",
        "SUBELEMENT K1 - LORE [1 Group]\nK1A Group title only\n",
        "SUBELEMENT K1 - LORE [1 Group]\nK1A01  Question Deleted\n~~\n",
    };
    for (const char* text : cases)
        EXPECT_THROW(Parse(text), std::runtime_error) << text;
}
