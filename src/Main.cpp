#include "Main.h"

#include "ExamTxt.h"
#include "GuardedFile.h"
#include "IconResource.h"
#include "QuestionFrame.h"
#include "ResultsFrame.h"
#include "utils.h"

#include <wx/apptrait.h>
#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <libgen.h>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace {

// The folder part of a path, as the system's dirname gives it.
std::string DirName(const std::string& path) {
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    return dirname(buffer.data());
}

} // namespace

Main::Main() = default;

Main::~Main() = default;

bool Main::OnInit() {
    icon = IconResource::Load("zorvane_icon");
    questions.reset();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const wxString executable = GetTraits()->GetStandardPaths().GetExecutablePath();
    SetPaths(DirName(WStr2FileName(executable)));
    if (!LoadPool())
        return false;
    return StartTest();
}

int Main::OnExit() {
    icon.reset();
    questions.reset();
    return wxApp::OnExit();
}

void Main::SetPaths(const std::string& exec_dir) {
    exec_path = exec_dir;
    data_path = exec_dir + "/../share/zorvane";
    separator = "/";
    exec_path += separator;
    data_path += separator;
}

bool Main::LoadPool() {
    const std::unique_ptr<wxArrayString> catalogue = ReadExamsFile();
    const wxString message = L"Select which license class question pool to use:";
    // The font is set before the dialog builds its controls, so they all take it.
    wxSingleChoiceDialog dialog;
    dialog.SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                          wxEmptyString));
    dialog.Create(nullptr, message, message, *catalogue, nullptr, wxCHOICEDLG_STYLE);
    // The toolkit's list shows about three pools, too few for its own scroll
    // bar (GTK complains) and for the pools a user installs: make room for more.
    for (wxWindow* child : dialog.GetChildren()) {
        if (auto* list = dynamic_cast<wxListBox*>(child)) {
            list->SetMinSize(wxSize(-1, list->GetCharHeight() * 8));
            dialog.GetSizer()->SetSizeHints(&dialog);
            dialog.Centre(wxBOTH);
        }
    }
    if (!catalogue->empty())
        dialog.SetSelection(static_cast<int>(catalogue->size()) - 1);
    if (icon)
        dialog.SetIcons(*icon);
    if (dialog.ShowModal() == wxID_CANCEL)
        return false;

    // The entry is taken by its place in the catalogue.
    const int selection = dialog.GetSelection();
    wxString entry;
    if (selection >= 0 && selection < static_cast<int>(catalogue->size()))
        entry = (*catalogue)[selection];
    ReadTstFile(WStr2Str(entry));
    return !exam.name.empty();
}

std::unique_ptr<wxArrayString> Main::ReadExamsFile() {
    const std::string filename = data_path + "exams" + separator + "exams";
    auto catalogue = std::make_unique<wxArrayString>();
    std::ifstream infile(filename);
    std::string line;
    while (std::getline(infile, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        catalogue->Add(Str2WStr(line));
    }
    return catalogue;
}

void Main::ReadTstFile(const std::string& test_name) {
    const std::string filename = data_path + "exams" + separator + test_name + ".txt";
    try {
        ExamTxt reader;
        exam = std::move(reader.readTxtFile(filename)); // the reader is done with it
    } catch (const std::runtime_error& error) {
        wxMessageDialog message(nullptr, Str2WStr(filename + ": " + error.what()),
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
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string_view line(content.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            ++work_list_names;
        if (in_pool.count(line) != 0 && seen.insert(line).second)
            names.emplace_back(line);
        start = end + 1;
    }
    return exam.GetQuestionsFromList(names, shuffle);
}

bool Main::StartTest() {
    auto* dialog = new FormatDialog(&exam);
    if (icon)
        dialog->SetIcons(*icon);
    if (dialog->ShowModal() == wxID_CANCEL) {
        dialog->Destroy();
        return false;
    }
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
            return false; // nothing is left on screen: the program ends here
        }
        break;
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
    return false; // nothing is left on screen: the program ends here
}

void Main::ViewQuestion(const bool& next) {
    if (question_dialog)
        question_dialog->Destroy(); // deferred: the call may come from its own button
    question_dialog = nullptr;

    if (next) {
        ++current;
        if (current >= questions->size()) {
            auto* results = new ResultsFrame(*questions, format);
            if (icon)
                results->SetIcons(*icon);
            results->Show(true);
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
    if (first_time) {
        first_time = false;
        frame->Centre(wxBOTH);
    }
    frame->Show(true);
}
