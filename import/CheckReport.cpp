/*
 * Builds the plain-text report of a checked pool: a header line, a fixed-width table of
 * subelements with found counts against stated ones, the lists of questions left out, the pool
 * body lines that fit no question, then each figure with the questions citing it and where its
 * image was found. FormatReport reads the pool held by reference and whatever images, problems and
 * faults were set beforehand, so those calls come first and the pool must outlive the report.
 * Columns are measured in characters, not bytes, so UTF-8 titles keep the table aligned.
 */
#include "CheckReport.h"

#include <sstream>

namespace {

// Width on screen: UTF-8 continuation bytes take no room.
std::size_t Width(const std::string& text) {
    std::size_t width = 0;
    // Counts every byte that is not a continuation byte (10xxxxxx), so "Ω1" is three bytes but
    // width 2.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++width;
    return width;
}

std::string Pad(const std::string& text, std::size_t width) {
    const std::size_t used = Width(text);
    // A text that already fills or overflows the column still gets one space, so neighbouring
    // columns never run together; Pad("Questions", 12) adds three spaces.
    return used >= width ? text + ' ' : text + std::string(width - used, ' ');
}

// Long titles are cut to keep the table's columns.
std::string Shorten(const std::string& text, std::size_t width) {
    // Keeps width - 3 characters and appends "...", so the result is exactly width wide; a
    // 50-character title cut to 42 keeps 39 characters.
    if (Width(text) <= width)
        return text;
    std::string cut;
    std::size_t used = 0;
    for (char c : text) {
        const bool starts_character = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // The loop stops only on the first byte of a character, so the continuation bytes of each
        // kept character are copied and none is split.
        if (starts_character && ++used > width - 3)
            break;
        cut += c;
    }
    return cut + "...";
}

// "6 of 6", or "4 of 5 *" when the count differs from what is stated.
std::string Against(int found, int stated) {
    // A negative stated count means the heading stated none.
    if (stated < 0)
        return std::to_string(found) + " of ?";
    return std::to_string(found) + " of " + std::to_string(stated) + (found != stated ? " *" : "");
}

std::string List(const std::vector<std::string>& ids) {
    if (ids.empty())
        return "none";
    std::string list;
    for (const std::string& id : ids)
        list += (list.empty() ? "" : " ") + id;
    return list;
}

} // namespace

CheckReport::CheckReport(const PublishedPool& checked) : pool(checked) {}

void CheckReport::SetImage(const std::string& figure, const std::string& where) {
    images[figure] = where;
}

std::string CheckReport::FormatReport() const {
    std::ostringstream out;
    out << "Pool letter " << pool.letter << ", class "
        << (pool.class_name.empty() ? "not stated" : pool.class_name) << ", period "
        << (pool.period.empty() ? "not stated" : pool.period) << ", effective "
        << (pool.effective.empty() ? "not stated" : pool.effective) << "\n\n";

    out << Pad("Subelement", 44) << Pad("Groups", 10) << Pad("Questions", 12) << "Withdrawn\n";
    int stated_groups = 0, stated_questions = 0;
    std::vector<std::string> withdrawn, no_answer, incomplete, too_long;
    for (const PublishedPool::Subelement& sub : pool.subelement) {
        int questions = 0;
        for (const PublishedPool::Group& group : sub.group)
            questions += static_cast<int>(group.question.size());
        out << Pad(Shorten(sub.id + " " + sub.title, 42), 44)
            << Pad(Against(static_cast<int>(sub.group.size()), sub.stated_groups), 10)
            << Pad(Against(questions, sub.stated_questions), 12) << sub.withdrawn.size() << '\n';
        // Once any subelement states no count, the running total stays -1 for good and the Total
        // row shows "of ?"; stated 6, then none, then 5 gives -1.
        stated_groups =
            sub.stated_groups < 0 || stated_groups < 0 ? -1 : stated_groups + sub.stated_groups;
        stated_questions = sub.stated_questions < 0 || stated_questions < 0
                               ? -1
                               : stated_questions + sub.stated_questions;
        // Ids are gathered across subelements in pool order for the lists printed after the table.
        withdrawn.insert(withdrawn.end(), sub.withdrawn.begin(), sub.withdrawn.end());
        no_answer.insert(no_answer.end(), sub.no_answer.begin(), sub.no_answer.end());
        incomplete.insert(incomplete.end(), sub.incomplete.begin(), sub.incomplete.end());
        too_long.insert(too_long.end(), sub.too_long.begin(), sub.too_long.end());
    }
    out << Pad("Total", 44) << Pad(Against(pool.GroupCount(), stated_groups), 10)
        << Pad(Against(pool.QuestionCount(), stated_questions), 12) << withdrawn.size() << '\n';
    out << "(groups as the headings state them, questions as the syllabus does; * differs)\n\n";

    out << "Withdrawn questions, left out: " << List(withdrawn) << '\n';
    out << "Questions without a correct letter, left out: " << List(no_answer) << '\n';
    out << "Questions without text or four choices, left out: " << List(incomplete) << '\n';
    if (!too_long.empty())
        out << "Questions with a text or choice too long, left out: " << List(too_long) << '\n';
    // The count comes first, then each ignored line indented on its own line.
    out << "Lines of the pool body that belong to no question: " << pool.ignored.size() << '\n';
    for (const std::string& line : pool.ignored)
        out << "  " << line << '\n';

    const std::vector<std::string> figures = pool.Figures();
    out << "\nFigure references:" << (figures.empty() ? " none" : "") << '\n';
    // Every question of every group is scanned once per figure; a figure never passed to SetImage
    // prints NO IMAGE.
    for (const std::string& figure : figures) {
        std::vector<std::string> questions;
        for (const PublishedPool::Subelement& sub : pool.subelement)
            for (const PublishedPool::Group& group : sub.group)
                for (const PublishedPool::Question& question : group.question)
                    if (question.figure == figure)
                        questions.push_back(question.id);
        const auto image = images.find(figure);
        out << "  " << Pad(figure, 6) << Pad(List(questions), 32)
            << (image == images.end() ? "NO IMAGE" : image->second) << '\n';
    }
    // Each problem already carries its indent and newline from AddProblem, so the text is written
    // as it is.
    if (!problems.empty())
        out << "\nProblems:\n" << problems;
    if (!faults.empty()) {
        out << "\nCANNOT BE IMPORTED: the program could not use this pool:\n";
        for (const std::string& fault : faults)
            out << "  " << fault << '\n';
    }
    return out.str();
}
