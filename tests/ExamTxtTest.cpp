/*
 * Checks how ExamTxt turns a pool text file into an Exam tree of subelements, topics and
 * questions. Most tests write a small pool with kHeader, headings and Block through ReadPool, then
 * compare the parsed fields. The header lines give date, year, name and pool letter, SUBELEMENT
 * headings open subelements, question lines group into topics, and each question block runs to a
 * "~~" line or the end of the file. Reading a pool shuffles the choices with std::rand, so several
 * tests reseed with std::srand and count the numbers the reader drew.
 */
#include "ExamTxt.h"
#include "PoolText.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// Collects the question names in document order, subelement by subelement, so a test checks both
// which questions were kept and their order.
std::vector<std::string> Names(const Exam& exam) {
    std::vector<std::string> names;
    for (const Subelement& s : exam.subelement)
        for (const Topic& t : s.topic)
            for (const Question& q : t.question)
                names.push_back(q.name);
    return names;
}

// Flags a count other than one without stopping the test, then reaches the question through at(),
// which throws instead of reading out of range if the pool came out empty.
const Question& Only(const Exam& exam) {
    EXPECT_EQ(exam.question_num, 1);
    return exam.subelement.at(0).topic.at(0).question.at(0);
}

// Takes the vector by value and sorts the copy, for comparisons where the shuffle decides the
// order and only the set of texts matters.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST(ExamTxt, WorkedExampleFieldByField) {
    // Seeding right before the read and taking the next rand() right after lets the end of the
    // test count how many numbers the reader drew.
    std::srand(11);
    ExamTxt reader;
    const Exam& exam = reader.readTxtFile(ZORVANE_FIXTURES "/kestrel.txt");
    const int next = std::rand();

    EXPECT_EQ(exam.date, "2030-07-01");
    EXPECT_EQ(exam.year, "2030");
    EXPECT_EQ(exam.name, "Kestrel");
    // The pool letter is the first character of the name, K from Kestrel.
    EXPECT_EQ(exam.letter, "K");
    EXPECT_EQ(exam.question_num, 2);
    ASSERT_EQ(exam.subelement.size(), 1u);
    const Subelement& sub = exam.subelement[0];
    EXPECT_EQ(sub.number, "1");
    EXPECT_EQ(sub.name, "Station Lore");
    EXPECT_EQ(sub.question_num, 2);
    ASSERT_EQ(sub.topic.size(), 1u);
    const Topic& topic = sub.topic[0];
    EXPECT_EQ(topic.area, "A");
    EXPECT_EQ(topic.number, "");
    EXPECT_EQ(topic.question_num, 2);
    ASSERT_EQ(topic.question.size(), 2u);

    const Question& q1 = topic.question[0];
    EXPECT_EQ(q1.name, "K1A01");
    EXPECT_EQ(q1.number, "01");
    // A text over several lines keeps its line breaks as "\n".
    EXPECT_EQ(q1.value, "Which sample text\nstands here?");
    // The answer holds the text of the correct choice, not its letter, so it stays valid however
    // the choices are shuffled.
    EXPECT_EQ(q1.answer, "The second choice\nand its second line");
    EXPECT_EQ(q1.figure, "");
    EXPECT_EQ(Sorted(q1.choice),
              Sorted({"The first choice", "The second choice\nand its second line",
                      "The third choice", "The fourth choice"}));

    const Question& q2 = topic.question[1];
    EXPECT_EQ(q2.name, "K1A02");
    EXPECT_EQ(q2.value, "What does Figure K4-2 show?");
    EXPECT_EQ(q2.figure, "K4-2");
    EXPECT_EQ(q2.answer, "All of these choices are correct");
    ASSERT_EQ(q2.choice.size(), 4u);
    // An "All of these" fourth choice keeps its place even though the first three choices are
    // shuffled.
    EXPECT_EQ(q2.choice[3], "All of these choices are correct");

    // Three numbers for the first question's choices, two for the second's.
    std::srand(11);
    for (int i = 0; i < 5; ++i)
        std::rand();
    // Worked count: a free four-choice shuffle draws three numbers and one with a fixed fourth
    // choice draws two, five in all, so the sixth number of seed 11 must equal the one taken after
    // the read.
    EXPECT_EQ(next, std::rand());
}

TEST(ExamTxt, HeaderValues) {
    struct Case {
        const char* header;
        const char* name;
        const char* letter;
    };
    // The name is the third line, taken after its first '=' when there is one and never trimmed.
    // "Name = Kestrel" therefore gives " Kestrel" with letter " ", and missing lines leave both
    // empty.
    const Case cases[] = {
        {"a=1\nb=2\nName=Kestrel\n", "Kestrel", "K"},
        {"a=1\nb=2\nKestrel\n", "Kestrel", "K"},
        {"a=1\nb=2\nName = Kestrel\n", " Kestrel", " "},
        {"a=1\nb=2\nName=K=2\n", "K=2", "K"},
        {"a=1\nb=2\n\n", "", ""},
        {"a=1\n", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const Exam exam = ReadPool(c.header);
        EXPECT_EQ(exam.name, c.name) << c.header;
        EXPECT_EQ(exam.letter, c.letter) << c.header;
        EXPECT_TRUE(exam.subelement.empty());
    }
    // The first two lines are read the same way for date and year, and a line without '=' is taken
    // whole.
    const Exam exam = ReadPool("Effective = x\nPeriod\n");
    EXPECT_EQ(exam.date, " x");
    EXPECT_EQ(exam.year, "Period");
}

// Between the header and the first heading only empty lines may stand. Any line with characters,
// even only spaces, ends the pool before a single question is read.
TEST(ExamTxt, PoolEndsWhereTheFirstHeadingIsMissing) {
    const Exam none =
        ReadPool(std::string(kHeader) + "Some notes\n\nSUBELEMENT K1 - A [1]\n" + Block("K1A01"));
    EXPECT_TRUE(none.subelement.empty());
    EXPECT_EQ(none.question_num, 0);

    const Exam spaces =
        ReadPool(std::string(kHeader) + "  \nSUBELEMENT K1 - A [1]\n" + Block("K1A01"));
    EXPECT_TRUE(spaces.subelement.empty());

    const Exam blanks =
        ReadPool("a=1\nb=2\nName=Kestrel\n\n\n\nSUBELEMENT K1 - A [1]\n" + Block("K1A01"));
    EXPECT_EQ(blanks.question_num, 1);
}

TEST(ExamTxt, SubelementHeadings) {
    struct Case {
        const char* heading;
        const char* number;
        const char* name;
    };
    // Traced cases: the name starts after the number and any dashes or spaces. It ends at the
    // first '-' or '[' with trailing spaces dropped, so "Rules-of-thumb" keeps only "Rules". When
    // nothing is left it falls back to the id token, K5. With neither character it runs to the end
    // of the line. Only the ASCII '-' separates, so a multibyte dash stays in the name. Without a
    // digit, number and name are empty, yet the subelement is still created.
    const Case cases[] = {
        {"SUBELEMENT K1 - Station Lore - [2 Exam Questions - 1 Group]", "1", "Station Lore"},
        {"SUBELEMENT K2 - Rules-of-thumb - [1 Exam Question]", "2", "Rules"},
        {"SUBELEMENT K3 STATION LORE [1 Exam Question]", "3", "STATION LORE"},
        {"SUBELEMENT K4 -- - Dashes first   [1]", "4", "Dashes first"},
        {"SUBELEMENT K5 - [1 Exam Question]", "5", "K5"},
        {"SUBELEMENT K6 [1 Exam Question]", "6", "K6"},
        {"SUBELEMENT K7 Title without brackets ]", "7", "Title without brackets ]"},
        {"SUBELEMENT KX - No digit here [x]", "", ""},
        {"SUBELEMENTS 8 \xE2\x80\x93 En dash title \xE2\x80\x93 [1]", "8",
         "\xE2\x80\x93 En dash title \xE2\x80\x93"},
    };
    for (const Case& c : cases) {
        const Exam exam = ReadPool(std::string(kHeader) + c.heading + "\n" + Block("K1A01"));
        ASSERT_EQ(exam.subelement.size(), 1u) << c.heading;
        EXPECT_EQ(exam.subelement[0].number, c.number) << c.heading;
        EXPECT_EQ(exam.subelement[0].name, c.name) << c.heading;
    }
}

TEST(ExamTxt, HeadingOverSeveralLines) {
    const Exam exam = ReadPool(std::string(kHeader) +
                               "SUBELEMENT K1 - Station Lore - [2 Exam\n"
                               "\n   \n"
                               "     Questions - 1 Group]\n" +
                               Block("K1A01") + "SUBELEMENT K2 - Split\n   Title - [1]\n" +
                               Block("K2A01") + "SUBELEMENT K3 - Cut off by the end");
    // A heading without its closing ']' continues over the following lines, blank ones included.
    // The continuation is joined with one space after its leading spaces are dropped. A heading
    // cut off by the end of the file is still kept.
    ASSERT_EQ(exam.subelement.size(), 3u);
    EXPECT_EQ(exam.subelement[0].name, "Station Lore");
    // The count comes from the questions actually read, one, not from the "[2 Exam" in the
    // heading.
    EXPECT_EQ(exam.subelement[0].question_num, 1);
    EXPECT_EQ(exam.subelement[1].name, "Split Title");
    EXPECT_EQ(exam.subelement[2].name, "Cut off by the end");
    EXPECT_TRUE(exam.subelement[2].topic.empty()); // kept without questions
    EXPECT_EQ(Names(exam), (std::vector<std::string>{"K1A01", "K2A01"}));
}

TEST(ExamTxt, QuestionNamesComeFromPoolLetterHeadingAndLine) {
    const Exam exam =
        ReadPool(std::string(kHeader) + "SUBELEMENT K3 - Lore - [2]\n" +
                 "K3A Group title line\n\n" + "-----\n" + Block("Q7A01") + Block("K3B12"));
    // Only the pool letter and the subelement number come from elsewhere, and the rest comes from
    // the question's own line, so Q7A01 under K3 reads as K3A01. The group title line and the dash
    // line are passed over, and the change from A to B opens a second topic.
    EXPECT_EQ(Names(exam), (std::vector<std::string>{"K3A01", "K3B12"}));
    EXPECT_EQ(exam.subelement[0].topic.size(), 2u);
}

TEST(ExamTxt, TopicsFollowTheLetterOfConsecutiveQuestions) {
    // A topic lasts while consecutive questions share a group letter. A, A, B, A gives three
    // topics, because the last A opens a new topic instead of rejoining the first, so subelement
    // K1 counts 2 + 1 + 1 = 4 questions and the exam counts 5.
    const Exam exam = ReadPool(std::string(kHeader) + "SUBELEMENT K1 - A - [x]\n" + Block("K1A01") +
                               Block("K1A02") + Block("K1B01") + Block("K1A03") +
                               "SUBELEMENT K2 - B - [x]\n" + Block("K2A01"));
    ASSERT_EQ(exam.subelement.size(), 2u);
    const auto& topics = exam.subelement[0].topic;
    ASSERT_EQ(topics.size(), 3u);
    EXPECT_EQ(topics[0].area, "A");
    EXPECT_EQ(topics[0].question_num, 2);
    EXPECT_EQ(topics[1].area, "B");
    EXPECT_EQ(topics[2].area, "A");
    EXPECT_EQ(exam.subelement[0].question_num, 4);
    EXPECT_EQ(exam.subelement[1].topic.size(), 1u); // a heading closes the topic
    EXPECT_EQ(exam.question_num, 5);
}

TEST(ExamTxt, CorrectLetter) {
    struct Case {
        const char* line;
        const char* answer;
    };
    // The letter is the character right after the first '(', and only upper-case A to D select a
    // choice. Any other letter, or none, leaves the answer empty, yet Only still finds the
    // question kept.
    const Case cases[] = {
        {"K1A01 (A)", "one"},
        {"K1A01 (B) [97.1]", "two"},
        {"K1A01(C)", "three"},
        {"K1A01 (D)", "four"},
        {"K1A01 (E)", ""},
        {"K1A01 (a)", ""},
        {"K1A01 no paren", ""},
        {"K1A01 (", ""},
        {"K1A01 [1] (B) (C)", "two"},
    };
    for (const Case& c : cases) {
        const Exam exam = ReadPool(std::string(kHeader) + "SUBELEMENT K1 - A - [x]\n" + c.line +
                                   "\nQ?\nA. one\nB. two\nC. three\nD. four\n~~\n");
        EXPECT_EQ(Only(exam).answer, c.answer) << c.line;
    }
    // Without "(" the first character of the line is the letter.
    const Exam d_pool =
        ReadPool("a\nb\nDelta\nSUBELEMENT D1 - A - [x]\nD1A01\nQ?\nA. one\nB. two\nC. "
                 "three\nD. four\n~~\n");
    // The header lines here have no '=', so the whole third line "Delta" is the name and D the
    // pool letter.
    EXPECT_EQ(Only(d_pool).answer, "four");
}

TEST(ExamTxt, FigureReferences) {
    struct Case {
        const char* text;
        const char* figure;
    };
    // Only "Figure " followed by the pool letter counts, case-sensitively, and a later mention is
    // found when an earlier one has another letter. The reference takes the letter, at most one
    // digit and then a '-' with at most one digit, so "K12-3" yields "K1", while a text ending at
    // "K" or "K2-" keeps just that.
    const Case cases[] = {
        {"See Figure K1.", "K1"},
        {"What does Figure K4-2 show?", "K4-2"},
        {"In Figure K12-3, what is it?", "K1"},
        {"What is in Figure Q1?", ""},
        {"What is in figure K1?", ""},
        {"Ends with Figure K", "K"},
        {"Figure K2-", "K2-"},
        {"Figure Q1 and then Figure K3", "K3"},
        {"Line one\nsee Figure K5", "K5"},
    };
    for (const Case& c : cases) {
        const Exam exam = ReadPool(std::string(kHeader) + "SUBELEMENT K1 - A - [x]\nK1A01 (A)\n" +
                                   c.text + "\nA. one\nB. two\nC. three\nD. four\n~~\n");
        EXPECT_EQ(Only(exam).figure, c.figure) << c.text;
    }
}

TEST(ExamTxt, TextsJoinLinesAndSkipBlankOnes) {
    // The first question line keeps its indent, while continuation lines and the text after "A."
    // lose leading spaces and join with "\n". Blank and space-only lines vanish. An empty "C. "
    // line still starts the choice, giving "\nthree later", and an indented "~~" with text after
    // it still closes the block.
    const Exam exam = ReadPool(std::string(kHeader) + "SUBELEMENT K1 - A - [x]\n" +
                               "K1A01 (D)\n\n   First line kept as is\n  \n    second\n" +
                               "A.    one\n\n  more of one\nB. two\n   \nC. \n  three later\n" +
                               "D. four\n\n   and more\n   \n  ~~ end\n");
    const Question& q = Only(exam);
    EXPECT_EQ(q.value, "   First line kept as is\nsecond");
    EXPECT_EQ(q.answer, "four\nand more");
    EXPECT_EQ(Sorted(q.choice),
              Sorted({"one\nmore of one", "two", "\nthree later", "four\nand more"}));
}

TEST(ExamTxt, InsideAQuestionNothingElseIsRecognised) {
    // Without its "~~" the first question swallows the next one into choice D.
    const Exam exam =
        ReadPool(std::string(kHeader) + "SUBELEMENT K1 - A - [x]\n" +
                 "K1A01 (D)\nQ?\nA. one\nB. two\nC. three\nD. four\n\n" +
                 "K1A02 (A)\nSUBELEMENT K2 - inside - [x]\nA. five\n~~\n" + Block("K1A03"));
    EXPECT_EQ(Names(exam), (std::vector<std::string>{"K1A01", "K1A03"}));
    EXPECT_EQ(exam.subelement.size(), 1u);
    // The empty line before K1A02 is dropped from the joined answer like any blank line, and the
    // heading is only text, so no second subelement opens.
    EXPECT_EQ(exam.subelement[0].topic[0].question[0].answer,
              "four\nK1A02 (A)\nSUBELEMENT K2 - inside - [x]\nA. five");
}

TEST(ExamTxt, LastQuestionMayEndWithTheFile) {
    const Exam exam = ReadPool(std::string(kHeader) + "SUBELEMENT K1 - A - [x]\n" +
                               "K1A01 (D)\nQ?\nA. one\nB. two\nC. three\nD. four\n  continued");
    // The end of the file closes the open question as "~~" would, with its indented last line
    // joined like any other.
    EXPECT_EQ(Only(exam).answer, "four\ncontinued");
}

TEST(ExamTxt, QuestionCutOffBeforeChoiceDIsDropped) {
    const std::string start = std::string(kHeader) + "SUBELEMENT K1 - A - [x]\n" + Block("K1A01");
    const char* const endings[] = {"K1B01 (A)\nQ?", "K1B01 (A)\nQ?\nA. one\nB. two",
                                   "K1B01 (A)\nQ?\nA. one\nB. two\nC. three\n", "K1B01 (A)\n"};
    for (const char* ending : endings) {
        const Exam exam = ReadPool(start + ending);
        // A block that ends before its D choice is dropped, and a topic opened only for it goes
        // with it.
        EXPECT_EQ(Names(exam), std::vector<std::string>{"K1A01"}) << ending;
        EXPECT_EQ(exam.subelement[0].topic.size(), 1u) << ending; // no empty topic
        EXPECT_EQ(exam.question_num, 1);
    }
    // In an open topic only the question goes.
    const Exam same_topic = ReadPool(start + "K1A02 (A)\nQ?\nA. one");
    EXPECT_EQ(same_topic.subelement[0].topic[0].question_num, 1);
}

// A choice written "D-" instead of "D." is a fourth choice that never moves, with its marker
// stripped. Over 100 seeds the ordinary fourth choice takes all four texts.
TEST(ExamTxt, StaticFourthChoiceStaysWhileTheOthersMove) {
    std::set<std::string> fourth_static, fourth_free;
    const std::string pool = std::string(kHeader) + "SUBELEMENT K1 - A - [x]\n" +
                             "K1A01 (A)\nQ?\nA. one\nB. two\nC. three\nD- all of these\n~~\n" +
                             "K1A02 (A)\nQ?\nA. one\nB. two\nC. three\nD. four\n~~\n";
    for (unsigned seed = 1; seed <= 100; ++seed) {
        std::srand(seed);
        const Exam exam = ReadPool(pool);
        fourth_static.insert(exam.subelement[0].topic[0].question[0].choice[3]);
        fourth_free.insert(exam.subelement[0].topic[0].question[1].choice[3]);
    }
    EXPECT_EQ(fourth_static, std::set<std::string>{"all of these"});
    EXPECT_EQ(fourth_free.size(), 4u);
}

TEST(ExamTxt, CrLfReadsLikeLf) {
    const std::string lf = ReadWholeFile(ZORVANE_FIXTURES "/kestrel.txt");
    std::string crlf;
    // A '\r' is put before each '\n'. With the same seed both reads must give equal texts and
    // choice orders, so the '\r' ends up in no value and changes no decision of the parser.
    for (char c : lf) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    std::srand(1);
    const Exam a = ReadPool(lf);
    std::srand(1);
    const Exam b = ReadPool(crlf);
    EXPECT_EQ(b.name, "Kestrel");
    EXPECT_EQ(b.subelement[0].name, a.subelement[0].name);
    const Question& qa = a.subelement[0].topic[0].question[0];
    const Question& qb = b.subelement[0].topic[0].question[0];
    EXPECT_EQ(qb.value, qa.value);
    EXPECT_EQ(qb.choice, qa.choice);
    EXPECT_EQ(qb.answer, qa.answer);
    EXPECT_EQ(b.subelement[0].topic[0].question[1].figure, "K4-2");
}
