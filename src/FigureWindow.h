#pragma once

#include <wx/frame.h>

#include <string>

// A window of its own showing one figure image, independent of the question
// window it was opened from.
class FigureWindow : public wxFrame {
public:
    FigureWindow(const wxString& title, const std::string& filename);
};
