// The desktop viewer's document and view in the wx document framework. The document holds the
// view's state (lentara::ViewSession); the view shows it in the frame's image window, handles
// the paging, Play, undo, Image Info and Save commands and their enabling.
#pragma once

#include "lentara/ViewSession.h"

#include <wx/docview.h>
#include <wx/timer.h>

class CVEKApp;
class CMainFrame;

class CLentaraDoc : public wxDocument {
public:
    CLentaraDoc();
    bool OnOpenDocument(const wxString& filename) override;
    bool OnNewDocument() override;
    // The image is never written back by the framework: saving is the view's own command.
    bool OnSaveDocument(const wxString&) override { return false; }
    bool OnSaveModified() override { return true; }
    bool IsModified() const override { return false; }

    lentara::ViewSession& Session() { return m_session; }

private:
    lentara::ViewSession m_session;
    wxDECLARE_DYNAMIC_CLASS(CLentaraDoc);
};

class CVEKView : public wxView {
public:
    CVEKView();
    ~CVEKView() override;
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    bool OnClose(bool deleteWindow = true) override;

    lentara::ViewSession& Session();
    // Reads the display preferences and sizes the image by the display style.
    void OnInitialUpdate();
    // Counts the pages of a file opened with its count left for later and shows "Page 1/N".
    void CountPages();

    void OnFileSave();
    void OnUndo();
    void OnRedo();
    void OnOriginal();
    void OnGoTo();
    void OnPrevious();
    void OnNext();
    void OnFirst();
    void OnLast();
    void OnPlay();
    void OnStop();
    // The pause before the next slide of a playback, in milliseconds; 0 when none is pending.
    int PendingSlidePause() const { return m_playTimer.IsRunning() ? m_playTimer.GetInterval() : 0; }
    void OnImageInfo();
    void OnOpenBrevant();
    void OnAbout();
    // Merge and PDF conversion (CVEKView_Merge.cpp).
    void OnTiff2Pdf();
    // Association check from the menu and Display Settings (LentaraAssociations.cpp).
    void OnFixFileAssociations();
    void OnDisplayOptions();

private:
    void Refresh(); // image, status and title after a change
    void OnPlayTimer(wxTimerEvent& event);
    void BindCommands();

    CMainFrame* m_frame = nullptr;
    wxTimer m_playTimer;
    unsigned m_shownVersion = ~0u;
    wxDECLARE_DYNAMIC_CLASS(CVEKView);
};
