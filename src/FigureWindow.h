#pragma once

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

class QuestionFrame;

// A window of its own showing one figure, independent of the question window
// it was opened from. The drawing is shown without the white margin around
// it, as large as the window makes it, in its own proportions.
class FigureWindow : public wxFrame {
public:
    // Shows the figure in the image file `filename`: brings its window to the
    // front where one is open, or opens one beside `question`.
    static FigureWindow* Open(const wxString& title, const std::string& filename,
                              QuestionFrame* question);

    // The keyboard goes to the figure, so that Escape closes it.
    bool Show(bool show = true) override;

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
};
