#pragma once

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

class QuestionFrame;

// A window of its own showing the figure of the question on screen. There is
// at most one: it follows the test from question to question, showing the
// figure of each question that has one and closing at a question without
// one, and it closes with the test. It is placed beside the question window
// by the same rule every time. It leaves the keyboard in the question window
// unless the student asks for it. The drawing is shown without the white
// margin around it, as large as the window makes it, in its own proportions.
class FigureWindow : public wxFrame {
public:
    // Shows the figure in the image file `filename` beside `question`, in
    // place of any other figure; leaves the keyboard where it is. Where this
    // figure is shown already, its window comes to the front and takes the
    // keyboard (Escape gives it back).
    static FigureWindow* Open(const wxString& title, const std::string& filename,
                              QuestionFrame* question);
    // The figure window on screen, or null.
    static FigureWindow* Current();
    // After the test moved to `question`: the open figure window shows its
    // figure, or closes where it has none.
    static void Follow(QuestionFrame* question);
    static void CloseAll();

    const std::string& GetFilename() const { return filename; }
    // The drawing without its margin, and where it is drawn in the window.
    const wxImage& GetDrawing() const { return drawing; }
    wxRect PictureRect() const;

    // Where a figure goes, and how large: beside the question window where a
    // side has room for it at `least` scale or more, as large as that room
    // allows up to `preferred`; otherwise over the question window, leaving
    // `keep` in view, and as much of `rather` (the more important first) as
    // it can. `image` is the drawing's own size, `frame` what the window
    // adds around it.
    struct Arrangement {
        wxRect figure; // the figure window, frame included
        double scale;  // of the drawing
    };
    static Arrangement Arrange(const wxRect& area, const wxRect& question,
                               const std::vector<wxRect>& keep, const std::vector<wxRect>& rather,
                               const wxSize& image, const wxSize& frame, double preferred,
                               double least);
    // The scale a figure is best shown at, and the smallest at which its
    // labels can still be read; both larger with a larger desktop text size.
    static double PreferredScale(const wxSize& image);
    static double LeastScale();
    // The part of the image inside its uniform white or transparent margin;
    // the whole image when it is blank.
    static wxRect DrawingBounds(const wxImage& image);

private:
    FigureWindow(const wxString& title, const std::string& a_filename, QuestionFrame* question);

    // Beside the question window, from its place and the work area alone.
    void PlaceBeside(QuestionFrame* question);

    // Takes the keyboard, to give it back where it was when the window closes.
    void TakeFocus();
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnPaintPicture(wxPaintEvent& event);
    void OnSizePicture(wxSizeEvent& event);

    const std::string filename;
    wxImage drawing;
    // The drawing at the size last painted: scaled again only when that changes.
    wxBitmap shown;
    wxWindow* picture = nullptr;
    wxWeakRef<wxWindow> came_from;
    // The question window whose figure this is: the keys for it go there.
    wxWeakRef<QuestionFrame> owner;
};
