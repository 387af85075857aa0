#pragma once

class wxButton;
class wxStdDialogButtonSizer;

// A dialog's OK and Cancel buttons in the order of the platform's own dialogs
// (Cancel before OK on GTK, OK before Cancel on Windows), gap pixels apart and
// without borders of their own, so that the dialog's margins stay its own.
wxStdDialogButtonSizer* ArrangeDialogButtons(wxButton* ok, wxButton* cancel, int gap);
