#pragma once

#include <wx/frame.h>
#include <wx/weakref.h>

#include <string>

// A window of its own showing one figure image, independent of the question
// window it was opened from.
class FigureWindow : public wxFrame {
public:
    // Opened beside `question` where the screen has room (moving that window
    // aside when that makes room), or centred without one.
    FigureWindow(const wxString& title, const std::string& filename, wxWindow* question = nullptr);

    // The keyboard goes to the figure, so that Escape closes it.
    bool Show(bool show = true) override;

    // Where a figure goes beside its question window, and how large.
    struct Arrangement {
        wxRect figure;   // the figure window, frame included
        wxRect question; // the question window, moved aside where that made room
        double scale;    // of the image
    };
    // `image` is the image's own size, `frame` what the window adds around
    // its content; the figure is shown at `preferred` scale where there is
    // room, and not below `least` where that can be had by covering a part of
    // the question window.
    static Arrangement Arrange(const wxRect& area, const wxRect& question, const wxSize& image,
                               const wxSize& frame, double preferred, double least);
    // The scale a figure is best shown at: small figures larger, so that
    // their labels can be read, and larger with a larger desktop text size.
    static double PreferredScale(const wxSize& image);
    static double LeastScale(const wxSize& image);

private:
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    wxWindow* picture = nullptr;
    // Where the keyboard was when the figure opened; it goes back there.
    wxWeakRef<wxWindow> came_from;
};
