#include "ProgressWindow.h"

#include "Accessibility.h"
#include "Exam.h"
#include "StudyHistory.h"
#include "WindowStyle.h"
#include "utils.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

// Dark blue, orange and white: blue and orange stay apart for every common
// kind of colour blindness, and each of the three is at least 3:1 in contrast
// against the others, so that the parts are told apart by lightness alone.
const wxColour ProgressWindow::kRightColour(0, 40, 120);
const wxColour ProgressWindow::kWrongColour(220, 110, 0);
const wxColour ProgressWindow::kNeverColour(255, 255, 255);

wxColour ProgressWindow::LineColour() {
    // The theme's text colour stands out against the theme's background in
    // light and dark themes alike; the selection colour may not.
    return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
}

namespace {

using WindowStyle::kMargin;
using WindowStyle::kRelated;

// A bar of three parts drawn in the window: right the last time, wrong the
// last time, never seen. A subelement's bar takes the keyboard, so that a
// screen reader says its row as the focus moves through them.
class Bar : public wxWindow {
public:
    Bar(wxWindow* parent, const wxSize& size, bool takes_focus)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, size, wxFULL_REPAINT_ON_RESIZE),
          focusable(takes_focus) {
        SetMinSize(size);
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &Bar::OnPaint, this);
        Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
            Refresh();
            event.Skip();
        });
        Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            Refresh();
            event.Skip();
        });
    }

    bool AcceptsFocus() const override { return focusable && wxWindow::AcceptsFocus(); }

    void SetParts(int a_right, int a_wrong, int a_never) {
        right = a_right;
        wrong = a_wrong;
        never = a_never;
        Refresh();
    }

private:
    void OnPaint(wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
        dc.Clear();
        const wxColour text = ProgressWindow::LineColour();
        wxRect area(GetClientSize());
        // Room around the bar for the focus ring: dashed, apart from the
        // bar's own outline.
        if (focusable) {
            if (HasFocus()) {
                wxRect ring = area;
                dc.SetPen(wxPen(text, 2, wxPENSTYLE_SHORT_DASH));
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.DrawRectangle(ring.Deflate(1));
            }
            area.Deflate(4);
        }
        const int total = right + wrong + never;
        const wxColour colours[] = {ProgressWindow::kRightColour, ProgressWindow::kWrongColour,
                                    ProgressWindow::kNeverColour};
        const int counts[] = {right, wrong, never};
        int x = area.x;
        dc.SetPen(*wxTRANSPARENT_PEN);
        for (int part = 0, before = 0; part < 3 && total > 0; ++part) {
            before += counts[part];
            // Ends are rounded from the counts so far, so the parts fill the bar exactly.
            const int end =
                area.x + static_cast<int>(static_cast<long long>(area.width) * before / total);
            dc.SetBrush(wxBrush(colours[part]));
            dc.DrawRectangle(x, area.y, end - x, area.height);
            x = end;
        }
        dc.SetPen(wxPen(text));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(area);
    }

    bool focusable;
    int right = 0;
    int wrong = 0;
    int never = 1;
};

} // namespace

ProgressWindow::ProgressWindow(wxWindow* parent, const Exam& a_exam, StudyHistory& a_history,
                               const PoolEdition::Date& a_today)
    : wxDialog(parent, wxID_ANY, Str2WStr("Progress \xE2\x80\x94 " + a_exam.name),
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      exam(a_exam), history(a_history), today(a_today) {
    SetFont(WindowStyle::TextFont());
    const wxFont bold = WindowStyle::TextFont(wxFONTWEIGHT_BOLD);
    auto* top_sizer = new wxBoxSizer(wxVERTICAL);

    summary_st = new wxStaticText(this, wxID_ANY, wxEmptyString);
    top_sizer->Add(summary_st, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(kMargin));

    // Texts to tell a screen reader that they label nothing, once all are made.
    std::vector<wxWindow*> unlabelled;

    // What the colours mean, once for all the bars.
    auto* legend = new wxBoxSizer(wxHORIZONTAL);
    const int swatch = GetCharHeight();
    const wchar_t* const names[] = {L"Right the last time", L"Wrong the last time", L"Never seen"};
    for (int part = 0; part < 3; ++part) {
        auto* sample = new Bar(this, wxSize(swatch, swatch), false);
        sample->SetParts(part == 0, part == 1, part == 2);
        legend->Add(sample, 0, wxALIGN_CENTER_VERTICAL | (part > 0 ? wxLEFT : 0),
                    2 * FromDIP(kMargin));
        auto* name = new wxStaticText(this, wxID_ANY, names[part]);
        legend->Add(name, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(kRelated));
        unlabelled.push_back(name);
    }
    top_sizer->Add(legend, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(kMargin));

    // Per subelement: the bar, two lines high, beside its title and words.
    // Rows are as close as the desktop's spacing allows, so that the ten
    // subelements of an official pool fit a small screen.
    auto* rows = new wxFlexGridSizer(2, FromDIP(kRelated), FromDIP(kMargin));
    const wxSize bar_size(GetTextExtent(L"abcdefghijklmnopqrstuvwxyz").GetWidth() * 3 / 4,
                          2 * GetCharHeight() + FromDIP(kRelated));
    for (const Subelement& sub : exam.subelement) {
        auto* bar = new Bar(this, bar_size, true);
        Accessibility::MakeImage(bar); // a picture of the row's figures
        rows->Add(bar, 0, wxALIGN_CENTER_VERTICAL, 0);
        auto* texts = new wxBoxSizer(wxVERTICAL);
        auto* title = new wxStaticText(this, wxID_ANY, wxEmptyString);
        title->SetLabelText(Str2WStr(sub.Title(exam.letter)));
        title->SetFont(bold);
        texts->Add(title, 0, 0, 0);
        auto* row_words = new wxStaticText(this, wxID_ANY, wxEmptyString);
        texts->Add(row_words, 0, wxTOP, FromDIP(kRelated));
        rows->Add(texts, 0, wxALIGN_CENTER_VERTICAL, 0);
        bars.push_back(bar);
        words.push_back(row_words);
        unlabelled.push_back(title);
        unlabelled.push_back(row_words);
    }
    top_sizer->Add(rows, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(kMargin));

    top_sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP,
                   FromDIP(kMargin));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    forget_bu = new wxButton(this, wxID_ANY, L"&Forget Progress of This Pool\u2026");
    Connect(forget_bu->GetId(), wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(ProgressWindow::OnForget));
    buttons->Add(forget_bu, 0, 0, 0);
    buttons->AddStretchSpacer(1);
    auto* close_bu = new wxButton(this, wxID_CLOSE, L"&Close");
    Connect(wxID_CLOSE, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(ProgressWindow::OnClose));
    close_bu->SetDefault();
    buttons->Add(close_bu, 0, wxLEFT, FromDIP(kMargin));
    top_sizer->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(kMargin));
    SetEscapeId(wxID_CLOSE);

    SetSizer(top_sizer);
    ShowProgress();
    Centre(wxBOTH);
    if (!bars.empty())
        bars.front()->SetFocus();

    // Each bar carries its row's words as its name: no text labels a control.
    unlabelled.push_back(summary_st);
    for (wxWindow* text : unlabelled)
        Accessibility::SetLabelFor(text, nullptr);
    Accessibility::MakeDialog(this);
}

void ProgressWindow::ShowProgress() {
    const StudyProgress progress(exam, history.Records(StudyHistory::PoolOf(exam)),
                                 today.DayNumber());
    summary_st->SetLabelText(Str2WStr(progress.Summary()));
    for (std::size_t n = 0; n < bars.size() && n < progress.rows.size(); ++n) {
        const StudyProgress::Tally& tally = progress.rows[n].tally;
        const std::string text = StudyProgress::Words(tally);
        static_cast<Bar*>(bars[n])->SetParts(tally.right_last, tally.WrongLast(),
                                             tally.NeverSeen());
        words[n]->SetLabelText(Str2WStr(text));
        Accessibility::SetName(bars[n], Str2WStr(progress.rows[n].title + ": " + text));
    }
    forget_bu->Enable(progress.total.seen > 0);
    GetSizer()->SetSizeHints(this);
    Layout();
}

void ProgressWindow::OnForget(wxCommandEvent&) {
    wxMessageDialog ask(this, Str2WStr("Forget your progress with the pool \"" + exam.name + "\"?"),
                        L"Forget Progress", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    ask.SetExtendedMessage(L"Every answer recorded for this pool is removed from your study "
                           L"history. This cannot be undone.");
    ask.SetYesNoLabels(L"&Forget Progress", L"&Keep Progress");
    if (ask.ShowModal() != wxID_YES)
        return;
    history.Forget(StudyHistory::PoolOf(exam));
    ShowProgress();
    // The button is disabled now: the keyboard goes on from Close.
    FindWindow(wxID_CLOSE)->SetFocus();
}

void ProgressWindow::OnClose(wxCommandEvent&) {
    EndModal(wxID_CLOSE);
}
