#include "Main.h"

#include "Accessibility.h"
#include "DataFolders.h"
#include "ExamTxt.h"
#include "FigureWindow.h"
#include "GuardedFile.h"
#include "IconResource.h"
#include "PlatformFiles.h"
#include "PoolDialog.h"
#include "QuestionFrame.h"
#include "ResultsFrame.h"
#include "ReviewSchedule.h"
#include "TextLines.h"
#include "utils.h"

#include <wx/apptrait.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace {

// The folder part of a path, as the system's dirname gives it.
// Shows what went wrong, from inside a catch block, and says what follows.
void ShowFailure(bool goes_on) {
    std::string what;
    try {
        if (std::current_exception())
            std::rethrow_exception(std::current_exception());
    } catch (const std::bad_alloc&) {
        what = "There was not enough memory for what was asked.";
    } catch (const std::exception& error) {
        what = std::string("Something went wrong: ") + error.what() + ".";
    } catch (...) {
        what = "Something went wrong that the program did not expect.";
    }
    what += goes_on ? " The open windows stay as they were: try again, with another file or "
                      "after closing other programs."
                    : " The program ends now: start it again, with another file or after closing "
                      "other programs.";
    wxMessageDialog message(nullptr, Str2WStr(what), L"Unexpected Error", wxOK | wxICON_ERROR);
    message.ShowModal();
}

} // namespace

Main::Main() = default;

Main::~Main() = default;

bool Main::OnInit() {
    icon = IconResource::Load("zorvane_icon");
    questions.reset();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const wxString executable = GetTraits()->GetStandardPaths().GetExecutablePath();
    SetPaths(PlatformFiles::FolderOf(WStr2FileName(executable)));
    try {
        OpenHistory(DataFolders::UserDir());
        if (!LoadPool())
            return false;
        return StartTest();
    } catch (...) {
        ShowFailure(false);
        return false;
    }
}

bool Main::OnExceptionInMainLoop() {
    // A failure while the message is up (say, out of memory again) ends the
    // program instead of stacking messages.
    if (reporting_failure)
        return false;
    reporting_failure = true;
    ShowFailure(true);
    reporting_failure = false;
    return true;
}

void Main::OnUnhandledException() {
    if (!reporting_failure)
        ShowFailure(false);
}

bool Main::ProcessIdle() {
    const bool more = wxApp::ProcessIdle();
    // The toolkit has just guessed which text labels which control.
    Accessibility::KeepLabels();
    return more;
}

int Main::OnExit() {
    icon.reset();
    questions.reset();
    history.reset();
    return wxApp::OnExit();
}

void Main::SetPaths(const std::string& exec_dir) {
    exec_path = exec_dir;
    data_path = DataFolders::ProgramDir(exec_dir);
    separator = "/";
    exec_path += separator;
    data_path += separator;
    program_path = data_path;
    user_path = DataFolders::UserDir();
    if (!user_path.empty())
        user_path += separator;
}

void Main::OpenHistory(const std::string& folder) {
    history.reset(); // one program's history open at a time
    history = std::make_unique<StudyHistory>(
        folder.empty() ? std::string() : folder + "/history.sqlite", [](const std::string& text) {
            wxMessageDialog message(nullptr, Str2WStr(text), L"Study History",
                                    wxOK | wxICON_WARNING);
            message.ShowModal();
        });
}

bool Main::LoadPool() {
    const std::unique_ptr<Catalogue> catalogue = ReadExamsFile();
    if (!catalogue->problems.empty()) {
        std::string text;
        for (const std::string& problem : catalogue->problems)
            text += (text.empty() ? "" : "\n") + problem;
        wxMessageDialog message(nullptr, Str2WStr(text), L"Error Reading Pool Catalogue",
                                wxOK | wxICON_ERROR);
        message.ShowModal();
    }
    // The importer beside the executable (exec_path ends in the separator).
    PoolDialog dialog(*catalogue, PoolEdition::Today(), program_path, user_path,
                      DataFolders::Importer(exec_path.substr(0, exec_path.size() - 1)),
                      history ? history->LastPool() : std::string());
    if (icon)
        dialog.SetIcons(*icon);
    if (dialog.ShowModal() == wxID_CANCEL)
        return false;

    // The entry is taken by its place in the list, and its pool read from
    // the folder it came from, which also holds its figures.
    const Catalogue& listed = dialog.GetCatalogue();
    const int selection = dialog.GetSelection();
    std::string entry;
    data_path = program_path;
    if (selection >= 0 && selection < static_cast<int>(listed.entries.size())) {
        entry = listed.entries[selection].name;
        data_path = listed.Folder(listed.entries[selection]);
    }
    ReadTstFile(entry);
    if (exam.name.empty())
        return false;
    if (history)
        history->SetLastPool(data_path + "exams" + separator + entry + ".txt");
    return true;
}

std::unique_ptr<Catalogue> Main::ReadExamsFile() {
    return std::make_unique<Catalogue>(Catalogue::Read(program_path, user_path));
}

void Main::ReadTstFile(const std::string& test_name) {
    const std::string filename = data_path + "exams" + separator + test_name + ".txt";
    std::string problem;
    try {
        ExamTxt reader;
        Exam& read = reader.readTxtFile(filename);
        // A file that is no pool at all reads as one without questions: say
        // so, rather than end without a word.
        if (read.name.empty() || read.question_num == 0)
            problem = "no questions found in this pool file";
        else
            exam = std::move(read); // the reader is done with it
    } catch (const std::runtime_error& error) {
        problem = error.what();
    }
    if (!problem.empty()) {
        wxMessageDialog message(nullptr, Str2WStr(filename + ": " + problem),
                                L"Error Reading Test File", wxOK | wxICON_ERROR);
        message.ShowModal();
    }
}

std::unique_ptr<std::vector<UserQuestion>> Main::ReadWorkListFile(const std::string& filename,
                                                                  bool shuffle) {
    // Throws GuardedFile::Error for a file that is not a readable list.
    const std::string content = GuardedFile::Read(filename, GuardedFile::kTextLimit);
    // Only names of this pool, each once, in the order of its first line: a
    // list that repeats a name millions of times must not become a test of
    // millions of questions, nor a list of unknown names fill the memory.
    std::unordered_set<std::string_view> in_pool;
    for (const Subelement& sub : exam.subelement)
        for (const Topic& topic : sub.topic)
            for (const Question& question : topic.question)
                in_pool.insert(question.name);
    std::vector<std::string> names;
    std::unordered_set<std::string_view> seen;
    work_list_names = 0;
    TextLines lines(content);
    for (std::string_view line; lines.Next(line);) {
        if (!line.empty())
            ++work_list_names;
        if (in_pool.count(line) != 0 && seen.insert(line).second)
            names.emplace_back(line);
    }
    return exam.GetQuestionsFromList(names, shuffle);
}

void Main::ResetTest() {
    UserQuestion::ResetTest();
    question_dialog = nullptr;
    current = 0;
    first_time = true;
    question_size = wxSize();
}

bool Main::StartTest() {
    const PoolEdition::Date today = PoolEdition::Today();
    auto* dialog = new FormatDialog(&exam, history.get(), today);
    if (icon)
        dialog->SetIcons(*icon);
    if (dialog->ShowModal() == wxID_CANCEL) {
        dialog->Destroy();
        return false;
    }
    ResetTest();
    format = dialog->GetFormat();
    const bool shuffle = dialog->Shuffle();
    const std::string work_list = dialog->GetWorkListFilename();
    switch (format) {
    case FormatDialog::SAMPLE:
        questions = exam.GetSampleTest(true); // a sample exam is always mixed
        break;
    case FormatDialog::ALL:
        questions = exam.GetAllQuestions(shuffle);
        break;
    case FormatDialog::TOPIC:
        questions = exam.GetSubelementQuestions(dialog->GetTopic(), shuffle);
        break;
    case FormatDialog::WORK_LIST:
        try {
            questions = ReadWorkListFile(work_list, shuffle);
        } catch (const GuardedFile::Error& error) {
            dialog->Destroy();
            wxMessageDialog message(nullptr,
                                    FileName2WStr(work_list) + L": " + Str2WStr(error.what()),
                                    L"Error Reading Needs-Work File", wxOK | wxICON_ERROR);
            message.ShowModal();
            return false; // the program ends, or the results of the test before come back
        }
        break;
    case FormatDialog::REVIEW: {
        const QuestionRecords records =
            history ? history->Records(StudyHistory::PoolOf(exam)) : QuestionRecords();
        questions = exam.GetQuestionsFromList(
            ReviewSchedule::Questions(exam, records, today.DayNumber()), shuffle);
        break;
    }
    }
    dialog->Destroy();

    if (!questions->empty()) {
        ViewQuestion(false);
        return true;
    }
    // Why there is nothing to ask, and what to do about it.
    wxString why;
    if (format == FormatDialog::WORK_LIST && work_list_names == 0)
        why = FileName2WStr(work_list) + L": this needs-work file is empty; it names no question.";
    else if (format == FormatDialog::WORK_LIST)
        why = FileName2WStr(work_list) +
              L": no name in this needs-work file belongs to the pool \"" + Str2WStr(exam.name) +
              L"\". Choose a list saved from a test of this pool.";
    else
        why = L"The pool \"" + Str2WStr(exam.name) + L"\" has no questions for this choice.";
    wxMessageDialog message(nullptr, L"No Questions Found", L"No Questions Found",
                            wxOK | wxICON_ERROR);
    message.SetExtendedMessage(why);
    message.ShowModal();
    return false; // the program ends, or the results of the test before come back
}

void Main::ViewQuestion(const bool& next) {
    if (current >= questions->size())
        return; // the test is over: its one results window is open
    if (first_time)
        question_size = QuestionFrame::TestSize(this, *questions);
    const UserQuestion* judged_on_leaving = nullptr;
    if (question_dialog) {
        if (auto* old = dynamic_cast<QuestionFrame*>(question_dialog.get())) {
            question_size.IncTo(old->GetSize()); // kept as the user may have made it
            judged_on_leaving = old->JudgedOnLeaving();
        }
        question_dialog->Destroy(); // deferred: the call may come from its own button
    }
    question_dialog = nullptr;

    if (next) {
        ++current;
        if (current >= questions->size()) {
            ShowResults();
            return;
        }
    } else if (current > 0) {
        --current;
    }

    UserQuestion& record = (*questions)[current];
    const bool first = current == 0;
    const bool last = record.number == UserQuestion::total_num;
    auto* frame = new QuestionFrame(this, record, first, last);
    question_dialog = frame;
    if (icon)
        frame->SetIcons(*icon);
    frame->Place(question_size, first_time);
    first_time = false;
    question_size = frame->GetSize();
    if (judged_on_leaving)
        frame->ReportEarlier(*judged_on_leaving);
    frame->Show(true);
    FigureWindow::Follow(frame);
}

void Main::ShowResults() {
    current = questions->size(); // the test is over, whichever way it ended
    FigureWindow::CloseAll();
    // Unanswered questions count as wrong in a sample exam: they need work too.
    if (format == FormatDialog::SAMPLE)
        UserQuestion::AddUnansweredToWorkList(*questions);
    auto* results = new ResultsFrame(*questions, format, this);
    if (icon)
        results->SetIcons(*icon);
    results->Show(true);
}

void Main::StopTest() {
    if (question_dialog)
        question_dialog->Destroy(); // deferred: the call comes from its own close
    question_dialog = nullptr;
    ShowResults();
}

void Main::PractiseList(wxFrame* results, const std::vector<std::string>& names) {
    ResetTest();
    auto test = exam.GetQuestionsFromList(names, true);
    if (test->empty())
        return; // nothing of this pool to ask: the results stay
    format = FormatDialog::WORK_LIST;
    questions = std::move(test);
    results->Destroy();
    ViewQuestion(false);
}

void Main::RecordAnswer(const UserQuestion& uq) {
    if (history)
        history->Record(StudyHistory::PoolOf(exam), uq.question.name, uq.correct,
                        static_cast<std::int64_t>(std::time(nullptr)),
                        PoolEdition::Today().DayNumber());
}

bool Main::ConfirmStopTest(wxWindow* question_window) {
    wxMessageDialog ask(question_window,
                        L"Stop this test and see the results of the answers so far?", L"Stop Test",
                        wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    ask.SetExtendedMessage(
        history && history->Keeping()
            ? L"The answers checked so far are kept in your study history."
        : history && history->Usable()
            ? L"Not every answer checked so far is kept in your study history: the latest could "
              L"not be written."
            : L"The answers checked so far are not kept: the study history cannot be used during "
              L"this run.");
    ask.SetYesNoLabels(L"&Stop Test", L"&Go On");
    return ask.ShowModal() == wxID_YES;
}

void Main::NewTest(wxFrame* results) {
    results->Hide();
    if (StartTest())
        results->Destroy();
    else
        results->Show();
}
