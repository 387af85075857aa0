#include "PdfReader.h"

#include "PdfPageReader.h"

#include <Error.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Stream.h>
#include <TextOutputDev.h>
#include <goo/GooString.h>

#include <wx/log.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Far beyond any pool publication (the largest has 121 pages), and small
// enough that a file claiming more cannot make the reading run long.
const int kMostPages = 2000;
const std::chrono::seconds kLongestReading(50);
// A caption stands this close to its picture, in points.
const double kCaptionDistance = 36;

void Quiet(ErrorCategory, Goffset, const char*) {}

void SetUpPoppler() {
    static bool done = false;
    if (done)
        return;
    // Damaged files make the library complain on standard error; the reader
    // reports in one line instead.
    setErrorCallback(Quiet);
    if (!globalParams)
        globalParams = std::make_unique<GlobalParams>();
    globalParams->setTextEncoding("UTF-8");
    done = true;
}

std::string Utf8(const GooString* text) {
    return text ? std::string(text->c_str(), text->getLength()) : std::string();
}

// A word of a line, placed.
struct Word {
    double left = 0, right = 0;
    std::string text;
};

// A line as the PDF places it.
struct Line {
    int page = 0;
    int block = 0; // lines of a block follow each other
    double left = 0, right = 0, top = 0, bottom = 0, base = 0;
    double size = 0; // font size of its main text
    std::vector<Word> words;
    std::string text; // the words with their spaces
};

const char* const kSuperscript[] = {"\u2070", "\u00B9", "\u00B2", "\u00B3", "\u2074",
                                    "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
const char* const kSubscript[] = {"\u2080", "\u2081", "\u2082", "\u2083", "\u2084",
                                  "\u2085", "\u2086", "\u2087", "\u2088", "\u2089"};

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The words of a line. Digits set smaller above or below the line become
// superscript or subscript digits, as the .docx reading gives them.
Line ReadLine(const TextLine* text_line) {
    Line line;
    line.size = 0.01; // text of no size still measures against something
    for (const TextWord* word = text_line->getWords(); word; word = word->getNext())
        if (word->getFontSize() > line.size) {
            line.size = word->getFontSize();
            line.base = word->getBaseline();
        }
    bool first = true;
    for (const TextWord* word = text_line->getWords(); word; word = word->getNext()) {
        double x0, y0, x1, y1;
        word->getBBox(&x0, &y0, &x1, &y1);
        const std::unique_ptr<GooString> text(word->getText());
        Word placed{x0, x1, Utf8(text.get())};
        if (word->getFontSize() < 0.85 * line.size && AllDigits(placed.text)) {
            const double shift = line.base - word->getBaseline();
            const char* const* digits = shift > 0.15 * line.size    ? kSuperscript
                                        : shift < -0.08 * line.size ? kSubscript
                                                                    : nullptr;
            if (digits) {
                std::string shifted;
                for (char c : placed.text)
                    shifted += digits[c - '0'];
                placed.text = shifted;
            }
        }
        if (first) {
            line.left = x0;
            line.top = y0;
            line.bottom = y1;
        }
        line.top = std::min(line.top, y0);
        line.bottom = std::max(line.bottom, y1);
        line.right = x1;
        line.words.push_back(std::move(placed));
        first = false;
    }
    return line;
}

// The gaps between words give the spaces: none where the words touch, two
// where the gap is half as wide again as the usual space, as where Word has
// two spaces. space is the usual space as a fraction of the font size.
std::string LineText(const Line& line, double space) {
    std::string text;
    for (std::size_t i = 0; i < line.words.size(); ++i) {
        if (i > 0) {
            const double gap = (line.words[i].left - line.words[i - 1].right) / line.size;
            if (gap > 1.5 * space)
                text += "  ";
            else if (gap >= 0.4 * space)
                text += ' ';
        }
        text += line.words[i].text;
    }
    return text;
}

// The line begins something of its own in a pool: a question, a choice, the
// end of a question, a subelement or a group.
bool StartsParagraph(const std::string& text) {
    auto upper = [&](std::size_t i) { return i < text.size() && text[i] >= 'A' && text[i] <= 'Z'; };
    auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    auto word_end = [&](std::size_t i) {
        return i >= text.size() || !(upper(i) || digit(i) || (text[i] >= 'a' && text[i] <= 'z'));
    };
    if (text.compare(0, 2, "~~") == 0)
        return true;
    if (text.compare(0, 10, "SUBELEMENT") == 0 && word_end(10))
        return true;
    if (text.size() >= 3 && text[0] >= 'A' && text[0] <= 'D' && text[1] == '.' &&
        (text[2] == ' ' || text[2] == '\t'))
        return true;
    if (upper(0) && digit(1) && upper(2)) {
        if (digit(3) && digit(4) && word_end(5))
            return true;
        if (text.size() == 3 || text[3] == ' ')
            return true;
    }
    return false;
}

bool EndsInHyphen(const std::string& text) {
    auto ends = [&](const char* end) {
        const std::size_t n = std::strlen(end);
        return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
    };
    return (ends("-") || ends("\u2013") || ends("/")) && !ends(" -") && !ends(" \u2013");
}

// The most frequent of the values, each rounded to step.
double MostFrequent(const std::vector<double>& values, double step, double otherwise) {
    std::map<long, int> count;
    for (double value : values)
        ++count[std::lround(value / step)];
    long best = 0;
    int best_count = 0;
    for (const auto& entry : count)
        if (entry.second > best_count)
            best = entry.first, best_count = entry.second;
    return best_count ? best * step : otherwise;
}

// "Figure T-1", "Fig. E5-1": a caption, alone on its line.
bool IsCaption(const std::string& text) {
    if (text.compare(0, 6, "Figure") != 0 && text.compare(0, 4, "Fig.") != 0)
        return false;
    return std::count(text.begin(), text.end(), ' ') <= 3 && text.size() <= 24;
}

} // namespace

PoolDocument PdfReader::ReadInThisProcess(const std::string& bytes) {
    SetUpPoppler();
    wxLogNull quiet;
    if (bytes.compare(0, 5, "%PDF-") != 0)
        throw std::runtime_error("not a PDF file");
    // The end of the file says where its index is; a file cut short lacks it,
    // and what the library would rebuild of it is only a part of the pool.
    const std::size_t tail = bytes.size() > 2048 ? bytes.size() - 2048 : 0;
    if (bytes.find("%%EOF", tail) == std::string::npos)
        throw std::runtime_error("damaged PDF: the file is cut short; download it again");

    bool rebuilt = false;
    // The library only reads the bytes it is given.
    auto* stream = new MemStream(const_cast<char*>(bytes.data()), 0,
                                 static_cast<Goffset>(bytes.size()), Object(objNull));
    PDFDoc doc(stream, std::nullopt, std::nullopt, nullptr, [&rebuilt] { rebuilt = true; });
    if (rebuilt)
        throw std::runtime_error("damaged PDF: its index of objects is broken; download it again");
    if (!doc.isOk()) {
        if (doc.getErrorCode() == errEncrypted)
            throw std::runtime_error("the PDF is locked with a password; import the .docx "
                                     "publication or a PDF without a password");
        throw std::runtime_error("damaged PDF: it cannot be read");
    }
    const int pages = doc.getNumPages();
    if (pages <= 0)
        throw std::runtime_error("damaged PDF: it has no pages");
    if (pages > kMostPages)
        throw std::runtime_error("the PDF has " + std::to_string(pages) +
                                 " pages, more than any question pool");

    PdfPageReader::Budget budget(kLongestReading);
    std::vector<Line> lines;
    std::vector<std::vector<PdfPageReader::Picture>> pictures(pages + 1);
    std::vector<double> page_width(pages + 1);
    int block = 0;
    for (int page = 1; page <= pages; ++page) {
        PdfPageReader reader(budget, page);
        doc.displayPage(&reader, page, 72, 72, 0, true, false, false, PdfPageReader::AbortCheck,
                        &budget);
        if (budget.Failed())
            throw std::runtime_error(budget.failure);
        if (rebuilt)
            throw std::runtime_error(
                "damaged PDF: its index of objects is broken; download it again");
        page_width[page] = doc.getPageCropWidth(page);
        TextPage* text = reader.takeText();
        for (const TextFlow* flow = text->getFlows(); flow; flow = flow->getNext())
            for (const TextBlock* blk = flow->getBlocks(); blk; blk = blk->getNext(), ++block)
                for (const TextLine* text_line = blk->getLines(); text_line;
                     text_line = text_line->getNext()) {
                    Line line = ReadLine(text_line);
                    line.page = page;
                    line.block = block;
                    if (!line.words.empty())
                        lines.push_back(std::move(line));
                }
        text->decRefCnt();
        pictures[page] = std::move(reader.pictures);
    }
    if (lines.empty())
        throw std::runtime_error("the PDF holds no text, only pictures of its pages (a scan?); "
                                 "import the .docx publication instead");

    // The text area: its left edge is where most lines begin, its right edge
    // as far from the page's right edge; the line pitch is the most frequent
    // step from one line of a block to the next.
    std::vector<double> lefts, steps, gaps;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lefts.push_back(lines[i].left);
        for (std::size_t k = 1; k < lines[i].words.size(); ++k)
            gaps.push_back((lines[i].words[k].left - lines[i].words[k - 1].right) / lines[i].size);
        if (i > 0 && lines[i].block == lines[i - 1].block &&
            lines[i].base - lines[i - 1].base > 0.5 * lines[i].size &&
            lines[i].base - lines[i - 1].base < 2.5 * lines[i].size)
            steps.push_back(lines[i].base - lines[i - 1].base);
    }
    const double left_edge = MostFrequent(lefts, 0.5, 72);
    const double pitch = MostFrequent(steps, 0.1, 0);
    const double space = std::max(MostFrequent(gaps, 0.01, 0.25), 0.1);
    for (Line& line : lines)
        line.text = LineText(line, space);

    // Each caption belongs to the picture nearest to it, above or below;
    // a picture takes the nearest of its captions.
    std::vector<std::vector<double>> caption_distance(pages + 1);
    for (int page = 1; page <= pages; ++page)
        caption_distance[page].assign(pictures[page].size(), kCaptionDistance);
    for (const Line& line : lines) {
        if (!IsCaption(line.text))
            continue;
        std::vector<PdfPageReader::Picture>& on_page = pictures[line.page];
        std::size_t nearest = on_page.size();
        double nearest_distance = kCaptionDistance;
        for (std::size_t i = 0; i < on_page.size(); ++i) {
            const double distance =
                std::max(line.top - on_page[i].bottom, on_page[i].top - line.bottom);
            if (distance < nearest_distance)
                nearest = i, nearest_distance = distance;
        }
        if (nearest < on_page.size() && nearest_distance < caption_distance[line.page][nearest]) {
            caption_distance[line.page][nearest] = nearest_distance;
            on_page[nearest].caption = line.text;
        }
    }

    PoolDocument document;
    auto add_pictures = [&](int page, double below) {
        for (PdfPageReader::Picture& picture : pictures[page]) {
            if (picture.png.empty() || picture.top >= below)
                continue;
            PoolDocument::Picture entry;
            entry.line = document.lines.size();
            entry.name = PdfPageReader::PictureName(page, document.pictures.size() + 1);
            entry.description = picture.caption;
            entry.data = std::move(picture.png);
            document.pictures.push_back(std::move(entry));
        }
    };
    std::size_t next_line = 0;
    const Line* previous = nullptr;
    for (int page = 1; page <= pages; ++page) {
        const double right_edge = page_width[page] - left_edge;
        for (; next_line < lines.size() && lines[next_line].page == page; ++next_line) {
            const Line& line = lines[next_line];
            add_pictures(page, line.top);
            // Word wrapped the line before this one when this line's first
            // word would not have fitted after it.
            bool wrapped = false;
            if (previous && !document.lines.empty()) {
                const std::string& before = document.lines.back();
                const bool hyphen = EndsInHyphen(before);
                const double needed = previous->right + (hyphen ? 0 : space * previous->size) +
                                      (line.words[0].right - line.words[0].left);
                const bool next_step =
                    previous->page != page ||
                    (pitch > 0 && std::fabs(line.base - previous->base - pitch) < 0.05 * pitch);
                wrapped = needed > right_edge - 0.5 && std::fabs(line.left - left_edge) < 1.0 &&
                          next_step && !StartsParagraph(line.text);
                if (wrapped)
                    document.lines.back() += (hyphen ? "" : " ") + line.text;
            }
            if (!wrapped)
                document.lines.push_back(line.text);
            previous = &line;
        }
        add_pictures(page, 1e9);
    }
    return document;
}

namespace {

// The child process that reads the PDF may use this much memory more than it
// starts with, and this much time.
const std::size_t kChildMemory = 256u << 20;
const int kChildSeconds = 60;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
const char* const kChildFailed = "reading the PDF needs more memory or time than any question "
                                 "pool publication; the file is damaged or not a pool";

void PutNumber(std::string& out, std::uint64_t number) {
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((number >> (8 * i)) & 0xFF);
}

void PutText(std::string& out, const std::string& text) {
    PutNumber(out, text.size());
    out += text;
}

std::string Serialize(const PoolDocument& document) {
    std::string out = "D";
    PutNumber(out, document.lines.size());
    for (const std::string& line : document.lines)
        PutText(out, line);
    PutNumber(out, document.pictures.size());
    for (const PoolDocument::Picture& picture : document.pictures) {
        PutNumber(out, picture.line);
        PutText(out, picture.description);
        PutText(out, picture.name);
        PutText(out, picture.data);
    }
    return out;
}

// What Serialize wrote, read from pos on; throws when it is cut short.
std::uint64_t TakeNumber(const std::string& bytes, std::size_t& pos) {
    if (bytes.size() - pos < 8)
        throw std::runtime_error(kChildFailed);
    std::uint64_t number = 0;
    for (int i = 0; i < 8; ++i)
        number |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[pos++])) << (8 * i);
    return number;
}

std::string TakeText(const std::string& bytes, std::size_t& pos) {
    const std::uint64_t size = TakeNumber(bytes, pos);
    if (bytes.size() - pos < size)
        throw std::runtime_error(kChildFailed);
    pos += size;
    return bytes.substr(pos - size, size);
}

PoolDocument Deserialize(const std::string& bytes) {
    if (bytes.empty())
        throw std::runtime_error(kChildFailed);
    if (bytes[0] == 'E')
        throw std::runtime_error(bytes.substr(1));
    if (bytes[0] != 'D')
        throw std::runtime_error(kChildFailed);
    std::size_t pos = 1;
    PoolDocument document;
    for (std::uint64_t lines = TakeNumber(bytes, pos); lines > 0; --lines)
        document.lines.push_back(TakeText(bytes, pos));
    for (std::uint64_t pictures = TakeNumber(bytes, pos); pictures > 0; --pictures) {
        PoolDocument::Picture picture;
        picture.line = TakeNumber(bytes, pos);
        picture.description = TakeText(bytes, pos);
        picture.name = TakeText(bytes, pos);
        picture.data = TakeText(bytes, pos);
        document.pictures.push_back(std::move(picture));
    }
    return document;
}

// The data segment the process uses now, from /proc/self/status; 0 if unknown.
std::size_t DataSize() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmData:") {
            std::size_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    return 0;
}

void LimitThisProcess() {
    // The sanitizers reserve terabytes of address space up front; there the
    // memory limit is theirs.
    if (!kSanitized)
        if (const std::size_t now = DataSize()) {
            const rlimit memory = {now + kChildMemory, now + kChildMemory};
            setrlimit(RLIMIT_DATA, &memory);
        }
    const rlimit cpu = {kChildSeconds, kChildSeconds + 5};
    setrlimit(RLIMIT_CPU, &cpu);
    // A child stopped by its limits leaves no core file behind.
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
}

void WriteAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += static_cast<std::size_t>(n);
    }
}

// Everything the child writes until it closes the pipe, or until the time is
// up, when the child is stopped.
std::string ReadAll(int fd, pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait = {fd, POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&wait, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            kill(child, SIGKILL);
            return std::string();
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

PoolDocument PdfReader::ReadDocument(const std::string& bytes) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        throw std::runtime_error(std::string("cannot read the PDF: ") + std::strerror(errno));
    const pid_t child = fork();
    if (child < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        throw std::runtime_error(std::string("cannot read the PDF: ") + std::strerror(errno));
    }
    if (child == 0) {
        close(pipe_ends[0]);
        LimitThisProcess();
        std::string message;
        try {
            message = Serialize(ReadInThisProcess(bytes));
        } catch (const std::bad_alloc&) {
            message = std::string("E") + kChildFailed;
        } catch (const std::exception& error) {
            message = std::string("E") + error.what();
        }
        WriteAll(pipe_ends[1], message);
        _exit(0);
    }
    close(pipe_ends[1]);
    const std::string message = ReadAll(pipe_ends[0], child);
    close(pipe_ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(kChildFailed);
    return Deserialize(message);
}
