// What the application object and the office pages need of the main window.
//
// The main window is a wx frame in the ui half; the GUI-free core (the application object,
// the office page cores and their engines) reaches it only through this interface, so tests
// drive the cores with a recording window (tools/testing).
//
// Office index everywhere: 0 EPO, 1 DEPATIS, 2 CIPO, 3 USPTO (the tab order of the sheet).
// All calls come from the user-interface thread, also from inside the nested waits of a
// search or download.
#pragma once

#include <string>

class MainWindow {
public:
    virtual ~MainWindow() = default;

    // Status pane 0: the page's title line ("ESP@CENET------------->Search"). Replaces the
    // whole text and redraws at once.
    virtual void SetStatusTitle(const std::string& text) = 0;
    // Status pane 1: the office's messages ("Idle", or a text, a colon and an error number).
    virtual void SetStatusMessage(const std::string& text) = 0;

    // Status pane 2. true empties the pane and plays the clip over it, repeating; false stops
    // and hides the clip and writes "Idle   " into the pane.
    virtual void PlaySearchAnimation(bool play) = 0;
    virtual void PlayDownloadAnimation(bool play) = 0;

    // Locks (enable false) or unlocks the three tabs other than `current`. A `current`
    // outside 0..3 does nothing. Locked tabs are drawn grey and cannot be brought to the
    // front by mouse, keyboard or program.
    virtual void EnableOtherTabs(bool enable, int current) = 0;

    // The office of the page in front. Status pane 3 shows its name ("EPO", "DEPATIS",
    // "CIPO", "USPTO", empty for any other value); the window refreshes the pane when idle.
    virtual int CurrentOffice() const = 0;
    virtual void SetCurrentOffice(int office) = 0;

    // True from the window's creation until its start page is in place; pages do not push
    // their status texts while it is set.
    virtual bool IsInitializing() const = 0;

    // The window caption ("Brevant----ESP@CENET").
    virtual void SetCaption(const std::string& caption) = 0;

    // Repaints the window at once (used before long work starts in the GUI thread).
    virtual void Repaint() = 0;

    // The application's busy flag changed (CBrevantApp::SetBusy). While it is set every
    // menu command, Exit included, is greyed and the window cannot be closed.
    virtual void UpdateBusyState(bool busy) = 0;

    // Opens a finished file with the user's default program. true on success, and always
    // true when `quiet`; otherwise a failure shows the PDF-reader, TIFF-viewer or general
    // message through CBrevantApp::ShowMessage and returns false.
    virtual bool OpenPatentFile(const std::string& path, bool quiet) = 0;
};
