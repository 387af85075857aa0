// Stepping through a test of every question of the largest pool with Next,
// in the real application and its real windows. Run it under xvfb-run.
//
// One step is one Next press: from the click until the new question window
// is built, laid out and shown, the toolkit has handled the events that are
// waiting, and the previous window is destroyed. Should its first drawing
// come later, with the toolkit's next frame, the time until then is reported
// apart as to_paint; every step starts once the window has drawn itself.
//
// AnswerAndStep ticks the right answer before each Next, which judges it:
// with recording on, each step also keeps the answer in a study history;
// with it off, no history is open. The two side by side give what recording
// adds to a step.

#include "ExamTxt.h"
#include "IconResource.h"
#include "Main.h"
#include "PoolFiles.h"
#include "UserQuestion.h"

#include <benchmark/benchmark.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class BenchApp : public Main {
public:
    // Only the icon, as the program loads it: the test is put in place by Begin.
    bool OnInit() override {
        icon = IconResource::Load("zorvane_icon");
        return true;
    }

    // A test of every question of the pool in pool order, as the program
    // sets one up, with its first question on screen; answers are kept in a
    // study history in history_folder, or nowhere when it is empty.
    void Begin(const std::string& pool_path, const std::string& history_folder = "") {
        ExamTxt reader;
        exam = reader.readTxtFile(pool_path);
        history.reset();
        if (!history_folder.empty())
            OpenHistory(history_folder);
        UserQuestion::total_num = 0;
        UserQuestion::total_correct = 0;
        UserQuestion::total_answered = 0;
        UserQuestion::window_position = wxDefaultPosition;
        UserQuestion::GetWorkList()->clear();
        questions = exam.GetAllQuestions(false);
        format = FormatDialog::ALL;
        current = 0;
        first_time = true;
        question_dialog = nullptr;
        ViewQuestion(false);
    }

    wxFrame* Window() const { return question_dialog; }
    std::size_t TestSize() const { return questions->size(); }
    // Where the right answer of the question on screen is: 0 for the first box.
    int RightBox() const {
        const Question& question = (*questions)[current].question;
        const auto right =
            std::find(question.choice.begin(), question.choice.end(), question.answer);
        return static_cast<int>(right - question.choice.begin());
    }
};

BenchApp& App() {
    return static_cast<BenchApp&>(*wxTheApp);
}

// The window whose wxEVT_PAINT came last. The handlers stay bound for as
// long as their windows live, so they only ever write here.
wxWindow* last_painted = nullptr;

void WatchPaint(wxFrame* window) {
    window->Bind(wxEVT_PAINT, [](wxPaintEvent& event) {
        last_painted = static_cast<wxWindow*>(event.GetEventObject());
        event.Skip();
    });
}

// What the event loop does right after a click: the events already waiting,
// then the idle time that destroys the windows closed meanwhile.
void HandlePendingEvents(wxEventLoopBase& loop) {
    while (loop.Pending())
        loop.Dispatch();
    while (!wxPendingDelete.IsEmpty())
        wxTheApp->ProcessIdle();
}

// Runs the event loop until the window has drawn itself, or a second has passed.
bool WaitForPaint(wxEventLoopBase& loop, wxWindow* window) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
    while (last_painted != window && Clock::now() < deadline)
        loop.DispatchTimeout(100);
    return last_painted == window;
}

// What a user's click on Next sends.
void PressNext(wxFrame* window) {
    wxWindow* next = window->FindWindow(wxID_FORWARD);
    wxCommandEvent event(wxEVT_BUTTON, wxID_FORWARD);
    event.SetEventObject(next);
    next->HandleWindowEvent(event);
}

// What a user's key A to D sends: the choice in that place is ticked.
void Tick(wxFrame* window, int box) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = 'A' + box;
    key.SetEventObject(window);
    window->HandleWindowEvent(key);
}

// One timed step. Kept out of line, so that callgrind can count it apart
// (count-instructions.py).
[[gnu::noinline]] void Step(wxEventLoopBase& loop, bool answer) {
    if (answer)
        Tick(App().Window(), App().RightBox());
    PressNext(App().Window());
    WatchPaint(App().Window());
    HandlePendingEvents(loop);
}

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * sysconf(_SC_PAGESIZE) / 1e6;
}

double HeapMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * (values.size() - 1))];
}

void DestroyAllWindows() {
    for (wxWindow* window : wxTopLevelWindows)
        window->Destroy();
    while (!wxPendingDelete.IsEmpty())
        wxTheApp->ProcessIdle();
}

// One repetition steps through the whole test. The reported time is the sum
// of the steps; the counters give the median step, the slowest, and how much
// the memory grew from the first question to the last.
void StepThroughPool(benchmark::State& state, const std::string& pool_path, std::size_t most_steps,
                     bool answer, const std::string& history_folder) {
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    for (auto _ : state) {
        last_painted = nullptr;
        App().Begin(pool_path, history_folder);
        WatchPaint(App().Window());
        HandlePendingEvents(loop);
        WaitForPaint(loop, App().Window());
        const double resident_first = ResidentMegabytes();
        const double heap_first = HeapMegabytes();

        std::vector<double> steps;
        std::vector<double> to_paint;
        int unpainted = 0;
        const std::size_t steps_wanted = std::min(App().TestSize() - 1, most_steps);
        for (std::size_t shown = 1; shown <= steps_wanted; ++shown) {
            const Clock::time_point start = Clock::now();
            Step(loop, answer);
            wxFrame* window = App().Window();
            const Clock::time_point end = Clock::now();
            if (!WaitForPaint(loop, window))
                ++unpainted;
            steps.push_back(std::chrono::duration<double>(end - start).count());
            to_paint.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        if (steps.empty()) {
            state.SkipWithError("the test has a single question: nothing to step through");
            break;
        }
        const double resident_last = ResidentMegabytes();
        const double heap_last = HeapMegabytes();
        double total = 0;
        for (double step : steps)
            total += step;
        state.SetIterationTime(total);

        state.counters["steps"] = static_cast<double>(steps.size());
        state.counters["median_ms"] = Median(steps) * 1e3;
        state.counters["p90_ms"] = Percentile(steps, 0.9) * 1e3;
        state.counters["slowest_ms"] = *std::max_element(steps.begin(), steps.end()) * 1e3;
        state.counters["first_step_ms"] = steps.front() * 1e3;
        state.counters["to_paint_median_ms"] = Median(to_paint) * 1e3;
        state.counters["rss_growth_MB"] = resident_last - resident_first;
        state.counters["heap_growth_MB"] = heap_last - heap_first;
        state.counters["unpainted"] = unpainted;
        DestroyAllWindows();
    }
}

void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    std::fprintf(stderr, "wx assertion at %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                 func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
}

// Stepping shows no dialog; should one appear, it is cancelled rather than
// left waiting for a user who is not there.
class NoDialogs : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        std::fprintf(stderr, "unexpected dialog \"%s\"\n", dialog->GetTitle().utf8_str().data());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// --steps=N stops after N steps instead of the whole pool, for profiling.
std::size_t TakeStepsOption(int& argc, char** argv) {
    std::size_t steps = static_cast<std::size_t>(-1);
    const std::string option = "--steps=";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind(option, 0) != 0)
            continue;
        steps = std::stoul(argv[i] + option.size());
        for (int j = i; j < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        break;
    }
    return steps;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::size_t most_steps = TakeStepsOption(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "This benchmark needs a display: run it under xvfb-run.\n");
        return 1;
    }
    wxSetAssertHandler(ReportAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    NoDialogs no_dialogs;
    no_dialogs.Register();
    wxTheApp->CallOnInit();

    {
        const PoolFiles pools;
        benchmark::AddCustomContext("largest_pool", pools.LargestSource());
        const std::string history_folder = pools.Folder() + "/history";
        const auto max = [](const std::vector<double>& v) {
            return *std::max_element(v.begin(), v.end());
        };
        benchmark::RegisterBenchmark("StepThroughPool", StepThroughPool, pools.Largest(),
                                     most_steps, false, "")
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("max", max);
        for (const bool recording : {false, true})
            benchmark::RegisterBenchmark(
                recording ? "AnswerAndStep/recording:1" : "AnswerAndStep/recording:0",
                StepThroughPool, pools.Largest(), most_steps, true, recording ? history_folder : "")
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->ComputeStatistics("max", max);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    DestroyAllWindows();
    no_dialogs.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
